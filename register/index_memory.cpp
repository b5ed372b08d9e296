#include "register/index_memory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "platform/platform.h"

namespace {

// What begins each chunk: the chunk before, and its own size, which its
// alignment follows.
struct ChunkHeader {
  char* before;
  std::size_t bytes;
};

}  // namespace

IndexMemory::IndexMemory()
    : reserve(static_cast<char*>(::operator new(kReserveBytes, std::nothrow))) {}

IndexMemory::~IndexMemory() {
  while (chunk != nullptr) {
    ChunkHeader header{};
    std::memcpy(&header, chunk, sizeof header);
    ::operator delete(chunk, chunkAlignment(header.bytes));
    chunk = header.before;
  }
  ::operator delete(reserve);
}

void* IndexMemory::allocate(std::size_t bytes) {
  const std::size_t lines = (bytes + kLine - 1) / kLine;
  void* memory =
      lines * kLine > kLargestPiece ? ::operator new(bytes, std::nothrow) : fromTheArena(lines);
  if (memory != nullptr) return memory;
  const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  // Never short for an insert the register has accepted; the allocator must
  // still say so if it were.
  if (!ready() || rounded > kReserveBytes - taken) throw std::bad_alloc();
  memory = reserve + taken;
  taken += rounded;
  return memory;
}

void IndexMemory::deallocate(void* memory, std::size_t bytes) {
  // Memory of the reserve goes back with it.
  if (holds(memory)) return;
  const std::size_t lines = (bytes + kLine - 1) / kLine;
  if (lines * kLine > kLargestPiece) {
    ::operator delete(memory);
    return;
  }
  std::memcpy(memory, &givenBack[lines], sizeof(void*));
  givenBack[lines] = memory;
}

std::align_val_t IndexMemory::chunkAlignment(std::size_t bytes) {
  return std::align_val_t{bytes >= kHugePageBytes ? kHugePageBytes : kLine};
}

void* IndexMemory::fromTheArena(std::size_t lines) {
  if (void* piece = givenBack[lines]) {
    std::memcpy(&givenBack[lines], piece, sizeof(void*));
    return piece;
  }
  const std::size_t bytes = lines * kLine;
  if (static_cast<std::size_t>(end - next) < bytes && !addChunk()) return nullptr;
  void* piece = next;
  next += bytes;
  return piece;
}

bool IndexMemory::addChunk() {
  const std::size_t bytes = nextChunkBytes;
  auto* memory = static_cast<char*>(::operator new(bytes, chunkAlignment(bytes), std::nothrow));
  if (memory == nullptr) return false;
  // As the pools' blocks: on huge pages once the index is large enough for
  // the last one's unused part to matter little.
  if (bytes >= kHugePageBytes && chunkBytes >= kSmallPageBytes) {
    platform::preferHugePages(memory, bytes);
  }
  chunkBytes += bytes;
  const ChunkHeader header{chunk, bytes};
  std::memcpy(memory, &header, sizeof header);
  chunk = memory;
  // The rest of the chunk before stays unused: less than a node.
  next = memory + kLine;
  end = memory + bytes;
  nextChunkBytes = std::min(2 * bytes, kHugePageBytes);
  return true;
}

bool IndexMemory::holds(const void* memory) const {
  // Compared as the standard orders unrelated pointers.
  const std::less<const void*> before;
  return ready() && !before(memory, reserve) && before(memory, reserve + kReserveBytes);
}
