#include "register/node_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Blocks on cache-line boundaries: each node on a whole line of its own.
constexpr std::align_val_t kBlockAlignment{64};

}  // namespace

template <typename Slot>
Pool<Slot>::~Pool() {
  for (std::size_t i = 0; i < blockCount; ++i) ::operator delete(blocks[i], kBlockAlignment);
  delete[] blocks;
}

template <typename Slot>
typename Pool<Slot>::Handle Pool<Slot>::take() {
  if (reusable != kNone) {
    const Handle handle = reusable;
    std::memcpy(&reusable, at(handle), sizeof reusable);
    return handle;
  }
  if (used == kMostSlots) return kNone;
  if (used == blockCount * kBlockSlots && !addBlock()) return kNone;
  return used++;
}

template <typename Slot>
void Pool<Slot>::giveBack(Handle handle) {
  std::memcpy(at(handle), &reusable, sizeof reusable);
  reusable = handle;
}

template <typename Slot>
bool Pool<Slot>::addBlock() {
  if (blockCount == blockRoom) {
    const std::size_t room = std::max<std::size_t>(16, 2 * blockRoom);
    auto** grown = new (std::nothrow) Slot*[room];
    if (grown == nullptr) return false;
    std::copy_n(blocks, blockCount, grown);
    delete[] blocks;
    blocks = grown;
    blockRoom = room;
  }
  void* memory = ::operator new(kBlockSlots * sizeof(Slot), kBlockAlignment, std::nothrow);
  if (memory == nullptr) return false;
  blocks[blockCount++] = static_cast<Slot*>(memory);
  return true;
}

template class Pool<StudentNode>;
template class Pool<LongName>;
