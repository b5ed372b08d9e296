// Where the index's B-tree gets its memory: an arena on huge pages, and a
// reserve, so that running out of memory can never leave the index half
// changed.
//
// The arena. The B-tree's nodes are a few hundred bytes each, and a search
// through ten million records reads one on each of several levels, each a
// cache miss and, on the system's small pages, a miss of the TLB too. So
// they come from chunks taken from the heap, the first small (the index of
// a short run is a few nodes), each next one twice as large up to a huge
// page (2 MiB), aligned to one and, once 16 MiB are taken, asked to be kept
// on one (platform/platform.h).
// A chunk is cut into pieces of whole cache lines; a piece given back waits
// on a list of its size for the next of that size, so that a register
// filled and emptied does not grow. The chunks go back to the heap with the
// index.
//
// The reserve. A B-tree insert may take several nodes, one split per level,
// and if one of those allocations failed part way the tree would be left
// with nodes it does not count (they leak) and an empty node at the top. So
// every allocation that neither the arena nor the heap can serve is served
// from a reserve set aside beforehand, large enough for the deepest insert
// any register could need; the insert completes, the tree is whole, and the
// register then undoes it (an erase takes no memory) and takes no further
// records.
//
// IndexMemory is the state; IndexAllocator<T> is the allocator the B-tree
// is given, a handle on it.
#ifndef STUDENT_REGISTER_REGISTER_INDEX_MEMORY_H_
#define STUDENT_REGISTER_REGISTER_INDEX_MEMORY_H_

#include <array>
#include <cstddef>
#include <new>

class IndexMemory {
 public:
  // Sets the reserve aside; when even that is not there, ready() is false.
  IndexMemory();
  ~IndexMemory();

  IndexMemory(const IndexMemory&) = delete;
  IndexMemory& operator=(const IndexMemory&) = delete;

  bool ready() const { return reserve != nullptr; }
  // Whether the heap has failed an allocation and the reserve served it.
  bool used() const { return taken > 0; }

  void* allocate(std::size_t bytes);
  // `bytes` as allocated.
  void deallocate(void* memory, std::size_t bytes);

 private:
  static constexpr std::size_t kLine = 64;
  // The largest piece the arena cuts; the B-tree's nodes are smaller, and
  // anything larger comes from the heap.
  static constexpr std::size_t kLargestPiece = 16 * kLine;
  static constexpr std::size_t kFirstChunk = std::size_t{16} << 10;
  static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  // The chunks the arena has taken before it asks for huge pages.
  static constexpr std::size_t kSmallPageBytes = std::size_t{16} << 20;
  // A B-tree of 2^32 entries is at most twelve levels deep, and an insert
  // takes at most a node per level and one more for a new top, each under
  // 512 bytes: far less than this.
  static constexpr std::size_t kReserveBytes = std::size_t{16} << 10;
  static constexpr std::size_t kAlignment = alignof(std::max_align_t);

  // A piece of the arena, or none when no chunk can be had.
  void* fromTheArena(std::size_t lines);
  bool addChunk();
  // Chunks on cache lines, one of a huge page on its own boundary.
  static std::align_val_t chunkAlignment(std::size_t bytes);
  bool holds(const void* memory) const;

  // The arena: the chunk being cut, from `next` to `end`, the size of the
  // next to take, and the pieces given back, a list for each size in lines
  // (each piece holding the next in its first bytes). Each chunk begins with
  // the address of the one before and its size.
  char* chunk = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::size_t nextChunkBytes = kFirstChunk;
  std::size_t chunkBytes = 0;  // taken so far
  std::array<void*, kLargestPiece / kLine + 1> givenBack{};

  char* reserve;
  std::size_t taken = 0;
};

template <typename T>
class IndexAllocator {
 public:
  using value_type = T;

  explicit IndexAllocator(IndexMemory& memory) : memory_(&memory) {}
  template <typename U>
  IndexAllocator(const IndexAllocator<U>& other) : memory_(other.memory()) {}

  T* allocate(std::size_t count) { return static_cast<T*>(memory_->allocate(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t count) { memory_->deallocate(memory, count * sizeof(T)); }

  IndexMemory* memory() const { return memory_; }

  template <typename U>
  bool operator==(const IndexAllocator<U>& other) const {
    return memory_ == other.memory();
  }
  template <typename U>
  bool operator!=(const IndexAllocator<U>& other) const {
    return memory_ != other.memory();
  }

 private:
  IndexMemory* memory_;
};

#endif  // STUDENT_REGISTER_REGISTER_INDEX_MEMORY_H_
