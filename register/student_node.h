// One record of the register, as the tree links it: a plain structure of
// 128 bytes (two cache lines), that the node pool holds and the tree owns.
#ifndef STUDENT_REGISTER_REGISTER_STUDENT_NODE_H_
#define STUDENT_REGISTER_REGISTER_STUDENT_NODE_H_

#include <cstdint>

#include "io/console_io.h"

struct StudentNode {
  std::int32_t id;
  std::int32_t phone;
  io::NameBuffer name;  // first name directly followed by last name
  // The node this one hangs from, by its handle in the pool (none for the
  // top): the way back up for a walk, in room the links leave over.
  std::uint32_t parent;
  StudentNode* left;   // IDs smaller than id
  StudentNode* right;  // IDs equal to or greater than id
};

#endif  // STUDENT_REGISTER_REGISTER_STUDENT_NODE_H_
