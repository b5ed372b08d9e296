// Where the register's records live: blocks of slots, taken from the heap as
// the register grows and given back all at once when the pool goes. A slot
// handed back (a deleted leaf's) is reused by the next take, so a register
// that is filled and emptied again does not grow.
//
// The first block is small, for the register of a short run; each next one
// holds twice the slots of the one before, until a block fills a huge page
// (2 MiB), and every block after that is as large and aligned to one; from
// the seventeenth of those on (past some 32 MiB) each is asked to be kept on
// one (platform/platform.h), so that a register of millions of records misses the
// TLB far less as it is searched and walked.
//
// Two pools of this kind serve the register: one of nodes, and one of the
// names too long for a node (register/student_node.h). A record costs its
// 64-byte node, and its 8-byte entry in the index with its share of the
// index's own nodes: some 75 bytes in all. A name of more than 35 bytes adds
// a slot of 100 bytes; few names are that long. (A node that kept every name
// whole, 100 bytes of it, took 128 bytes, two cache lines, and a record 140.)
//
// Each slot has a handle, a 32-bit number that names it for as long as the
// pool lives, so that the index can name a node in half the room of a
// pointer. Only the slots a register touches are in memory: a block's pages
// are the system's to give when first written.
//
// take() never throws: when the heap has no block (or no room to list one)
// to give, it says so, and the pool is as it was. The pool only holds
// memory; what a slot means is its user's business, and the slots are not
// destroyed one by one (each is a plain structure with nothing to release).
#ifndef STUDENT_REGISTER_REGISTER_NODE_POOL_H_
#define STUDENT_REGISTER_REGISTER_NODE_POOL_H_

#include <cstddef>
#include <cstdint>
#include <new>

#include "register/student_node.h"

template <typename Slot>
class Pool {
 public:
  using Handle = std::uint32_t;
  // Handles fit in 31 bits, so that whoever keeps one has a bit to spare.
  static constexpr Handle kMostSlots = Handle{1} << 31;
  static constexpr Handle kNone = ~Handle{0};

  Pool() = default;
  ~Pool();

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A slot's handle, to be constructed in place at at(); kNone when the heap
  // is spent.
  Handle take();
  // Takes back a slot that is no longer used.
  void giveBack(Handle handle);

  Slot* at(Handle handle) const {
    if (handle < kGrowingSlots) {
      // Block b begins at kFirstSlots * (2^b - 1): the handle past that
      // count lies in [kFirstSlots * 2^b, kFirstSlots * 2^(b+1)).
      const Handle past = handle + kFirstSlots;
      const int block = kHighestBit - __builtin_clz(past) - kFirstSlotsBit;
      return blocks[block] + (past - (kFirstSlots << block));
    }
    const Handle past = handle - kGrowingSlots;
    return blocks[kDoublings + past / kLargeSlots] + past % kLargeSlots;
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr int kFirstSlotsBit = 8;
  static constexpr int kHighestBit = 31;
  static constexpr Handle kFirstSlots = Handle{1} << kFirstSlotsBit;
  // How many times the blocks double before one fills a huge page. Worked
  // out by the compiler alone, so no run counts it. GCOVR_EXCL_START
  static constexpr int doublings() {
    int count = 0;
    while ((std::size_t{kFirstSlots} << count) * sizeof(Slot) < kHugePage) ++count;
    return count;
  }
  // GCOVR_EXCL_STOP
  static constexpr int kDoublings = doublings();
  static constexpr Handle kLargeSlots = kFirstSlots << kDoublings;
  // The first large blocks stay on small pages. The system gives a huge
  // page whole at its first touch, so the last block, partly filled, would
  // cost a register of a few hundred thousand records bytes a record; past
  // these its share is small.
  static constexpr std::size_t kSmallPageBlocks = 16;
  // The slots of the blocks that grow, before the first large one.
  static constexpr Handle kGrowingSlots = kFirstSlots * ((Handle{1} << kDoublings) - 1);

  // The slots of block `block`, and the alignment it is taken with.
  static Handle slotsOf(std::size_t block);
  static std::align_val_t alignmentOf(std::size_t block);
  bool addBlock();

  // The blocks in the order they came, the slots they hold, and room for
  // this many of them.
  Slot** blocks = nullptr;
  std::size_t blockCount = 0;
  Handle capacity = 0;
  std::size_t blockRoom = 0;
  // Slots handed out from the blocks so far, given-back ones included.
  Handle used = 0;
  // Given-back slots, each holding the handle of the next in its first
  // bytes.
  Handle reusable = kNone;
};

using NodePool = Pool<StudentNode>;
using NamePool = Pool<LongName>;

extern template class Pool<StudentNode>;
extern template class Pool<LongName>;

#endif  // STUDENT_REGISTER_REGISTER_NODE_POOL_H_
