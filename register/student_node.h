// One record of the register, as the tree links it: a plain structure of 64
// bytes, one cache line, which the node pool puts on a line boundary.
//
// Layout, by offset: the ID (0) and the phone number (4), the name's room
// (8 to 43), the parent's handle (44) and the two links (48, 56). A walk
// reads the links and the parent, a record line the numbers and the name:
// whatever an operation reads of a node comes with the one line. The 8-byte
// links end the line, where they are aligned without padding, and the
// 4-byte fields fill the room before them exactly.
//
// Most joined names are short, so the node keeps up to 35 bytes of one
// itself. A longer name (at most 99 bytes) lives in a slot of the name pool
// (register/node_pool.h), and the node keeps that slot's handle instead.
#ifndef STUDENT_REGISTER_REGISTER_STUDENT_NODE_H_
#define STUDENT_REGISTER_REGISTER_STUDENT_NODE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "io/console_io.h"

// The name's room in a node: the text itself, zero-terminated, when it has
// at most kInline bytes; else the handle of the slot that holds it. The
// room's last byte tells which: it is the terminator of the longest text
// kept inline, so a non-zero mark there can mean only a slot.
class StoredName {
 public:
  static constexpr std::size_t kInline = 35;

  bool isLong() const { return room_[kInline] != 0; }
  // Valid while the name is kept inline.
  const char* text() const { return room_; }
  // Valid while the name is kept in a slot.
  std::uint32_t slot() const {
    std::uint32_t handle = 0;
    std::memcpy(&handle, room_, sizeof handle);
    return handle;
  }

  void keepInline(std::string_view name) {
    std::memcpy(room_, name.data(), name.size());
    room_[name.size()] = '\0';
    room_[kInline] = '\0';
  }
  void keepInSlot(std::uint32_t handle) {
    std::memcpy(room_, &handle, sizeof handle);
    room_[kInline] = kInSlot;
  }

 private:
  static constexpr char kInSlot = 1;

  char room_[kInline + 1];
};

// A slot of the name pool: a name too long for a node, zero-terminated.
struct LongName {
  io::NameBuffer text;
};

struct StudentNode {
  std::int32_t id;
  std::int32_t phone;
  StoredName name;  // first name directly followed by last name
  // The node this one hangs from, by its handle in the pool (none for the
  // top): the way back up for a walk.
  std::uint32_t parent;
  StudentNode* left;   // IDs smaller than id
  StudentNode* right;  // IDs equal to or greater than id
};

static_assert(sizeof(StudentNode) == 64, "a node is one cache line");

#endif  // STUDENT_REGISTER_REGISTER_STUDENT_NODE_H_
