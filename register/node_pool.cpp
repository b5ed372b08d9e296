#include "register/node_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Each node on whole cache lines of its own: two of them, never three.
constexpr std::align_val_t kBlockAlignment{64};

}  // namespace

NodePool::~NodePool() {
  for (std::size_t i = 0; i < blockCount; ++i) ::operator delete(blocks[i], kBlockAlignment);
  delete[] blocks;
}

NodePool::Handle NodePool::take() {
  if (reusable != kNone) {
    const Handle handle = reusable;
    std::memcpy(&reusable, at(handle), sizeof reusable);
    return handle;
  }
  if (used == kMostNodes) return kNone;
  if (used == blockCount * kBlockNodes && !addBlock()) return kNone;
  return used++;
}

void NodePool::giveBack(Handle handle) {
  std::memcpy(at(handle), &reusable, sizeof reusable);
  reusable = handle;
}

bool NodePool::addBlock() {
  if (blockCount == blockRoom) {
    const std::size_t room = std::max<std::size_t>(16, 2 * blockRoom);
    auto** grown = new (std::nothrow) StudentNode*[room];
    if (grown == nullptr) return false;
    std::copy_n(blocks, blockCount, grown);
    delete[] blocks;
    blocks = grown;
    blockRoom = room;
  }
  void* memory = ::operator new(kBlockNodes * sizeof(StudentNode), kBlockAlignment, std::nothrow);
  if (memory == nullptr) return false;
  blocks[blockCount++] = static_cast<StudentNode*>(memory);
  return true;
}
