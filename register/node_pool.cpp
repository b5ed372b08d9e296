/*
 * Hands out slots by number, preferring given-back ones, then the next unused one, and takes a new
 * block when `used` reaches `capacity`. Blocks never move, so a slot's address holds until the
 * pool goes. A block's size and alignment follow from its index alone, which at() relies on too.
 */
#include "register/node_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

// Blocks on cache-line boundaries at least: each node on a whole line of its
// own.
constexpr std::size_t kCacheLine = 64;

}  // namespace

template <typename Slot>
Pool<Slot>::~Pool() {
  // Aligned memory must be released with the alignment it was taken with.
  for (std::size_t i = 0; i < blockCount; ++i) ::operator delete(blocks[i], alignmentOf(i));
  delete[] blocks;
}

template <typename Slot>
typename Pool<Slot>::Handle Pool<Slot>::slotsOf(std::size_t block) {
  return kFirstSlots << std::min<std::size_t>(block, kDoublings);
}

template <typename Slot>
std::align_val_t Pool<Slot>::alignmentOf(std::size_t block) {
  return std::align_val_t{block >= kDoublings ? kHugePage : kCacheLine};
}

template <typename Slot>
typename Pool<Slot>::Handle Pool<Slot>::take() {
  if (reusable != kNone) {
    const Handle handle = reusable;
    std::memcpy(&reusable, at(handle), sizeof reusable);
    return handle;
  }
  if (used == kMostSlots) return kNone;
  if (used == capacity && !addBlock()) return kNone;
  return used++;
}

template <typename Slot>
void Pool<Slot>::giveBack(Handle handle) {
  // This overwrites the slot's first bytes, so its contents must be finished with by now.
  std::memcpy(at(handle), &reusable, sizeof reusable);
  reusable = handle;
}

template <typename Slot>
bool Pool<Slot>::addBlock() {
  if (blockCount == blockRoom) {
    const std::size_t room = std::max<std::size_t>(16, 2 * blockRoom);
    auto** grown = new (std::nothrow) Slot*[room];
    if (grown == nullptr) return false;
    // Only the list of pointers is copied; if the block below is then refused, the longer list
    // simply stays.
    std::copy_n(blocks, blockCount, grown);
    delete[] blocks;
    blocks = grown;
    blockRoom = room;
  }
  // For 64-byte nodes, block 0 has 256 slots (16 KiB) and block 7 has 32768 (2 MiB).
  const Handle slots = slotsOf(blockCount);
  const std::size_t bytes = std::size_t{slots} * sizeof(Slot);
  void* memory = ::operator new(bytes, alignmentOf(blockCount), std::nothrow);
  if (memory == nullptr) return false;
  if (blockCount >= kDoublings + kSmallPageBlocks) platform::preferHugePages(memory, bytes);
  blocks[blockCount++] = static_cast<Slot*>(memory);
  capacity += slots;
  return true;
}

template class Pool<StudentNode>;
template class Pool<LongName>;
