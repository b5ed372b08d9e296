// Where the register's records live: blocks of a fixed number of nodes,
// taken from the heap as the register grows and given back all at once when
// the pool goes. A node handed back (a deleted leaf) is reused by the next
// take, so a register that is filled and emptied again does not grow.
//
// Each node has a handle, a 32-bit number that names it for as long as the
// pool lives, so that the index can name a node in half the room of a
// pointer. Only the nodes a register touches are in memory: a block's pages
// are the system's to give when first written.
//
// take() never throws: when the heap has no block (or no room to list one)
// to give, it says so, and the pool is as it was. The pool only holds
// memory; what a node means is the tree's business, and the nodes are not
// destroyed one by one (a node is a plain structure with nothing to
// release).
#ifndef STUDENT_REGISTER_REGISTER_NODE_POOL_H_
#define STUDENT_REGISTER_REGISTER_NODE_POOL_H_

#include <cstddef>
#include <cstdint>

#include "register/student_node.h"

class NodePool {
 public:
  using Handle = std::uint32_t;
  // Handles fit in 31 bits, so that whoever keeps one has a bit to spare.
  static constexpr Handle kMostNodes = Handle{1} << 31;
  static constexpr Handle kNone = ~Handle{0};

  NodePool() = default;
  ~NodePool();

  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // A node's handle, to be constructed in place at at(); kNone when the heap
  // is spent.
  Handle take();
  // Takes back a node that no longer belongs to the tree.
  void giveBack(Handle handle);

  StudentNode* at(Handle handle) const {
    return blocks[handle / kBlockNodes] + handle % kBlockNodes;
  }

 private:
  // Small enough that a register of a few hundred records already spans
  // several, large enough that the list of blocks stays short.
  static constexpr Handle kBlockNodes = 256;

  bool addBlock();

  // The blocks in the order they came, and room for this many of them.
  StudentNode** blocks = nullptr;
  std::size_t blockCount = 0;
  std::size_t blockRoom = 0;
  // Nodes handed out from the blocks so far, given-back ones included.
  Handle used = 0;
  // Given-back nodes, each holding the handle of the next in its first
  // bytes.
  Handle reusable = kNone;
};

#endif  // STUDENT_REGISTER_REGISTER_NODE_POOL_H_
