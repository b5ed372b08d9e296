// Where the index's B-tree gets its memory, so that running out of it can
// never leave the index half changed.
//
// A B-tree insert may take several nodes, one split per level, and if one of
// those allocations failed part way the tree would be left with nodes it
// does not count (they leak) and an empty node at the top. So every
// allocation that the heap cannot serve is served from a reserve set aside
// beforehand, large enough for the deepest insert any register could need;
// the insert completes, the tree is whole, and the register then undoes it
// (an erase takes no memory) and takes no further records.
//
// MemoryReserve is the state; IndexAllocator<T> is the allocator the B-tree
// is given, a handle on it. Memory from the heap goes back to the heap;
// memory from the reserve goes back with the reserve.
#ifndef STUDENT_REGISTER_REGISTER_INDEX_MEMORY_H_
#define STUDENT_REGISTER_REGISTER_INDEX_MEMORY_H_

#include <cstddef>

class MemoryReserve {
 public:
  // Sets the reserve aside; when even that is not there, ready() is false.
  MemoryReserve();
  ~MemoryReserve();

  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  bool ready() const { return reserve != nullptr; }
  // Whether the heap has failed an allocation and the reserve served it.
  bool used() const { return taken > 0; }

  void* allocate(std::size_t bytes);
  void deallocate(void* memory);

 private:
  // A B-tree of 2^32 entries is at most twelve levels deep, and an insert
  // takes at most a node per level and one more for a new top, each under
  // 512 bytes: far less than this.
  static constexpr std::size_t kReserveBytes = std::size_t{16} << 10;
  static constexpr std::size_t kAlignment = alignof(std::max_align_t);

  bool holds(const void* memory) const;

  char* reserve;
  std::size_t taken = 0;
};

template <typename T>
class IndexAllocator {
 public:
  using value_type = T;

  explicit IndexAllocator(MemoryReserve& reserve) : reserve_(&reserve) {}
  template <typename U>
  IndexAllocator(const IndexAllocator<U>& other) : reserve_(other.reserve()) {}

  T* allocate(std::size_t count) { return static_cast<T*>(reserve_->allocate(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t /*count*/) { reserve_->deallocate(memory); }

  MemoryReserve* reserve() const { return reserve_; }

  template <typename U>
  bool operator==(const IndexAllocator<U>& other) const {
    return reserve_ == other.reserve();
  }
  template <typename U>
  bool operator!=(const IndexAllocator<U>& other) const {
    return reserve_ != other.reserve();
  }

 private:
  MemoryReserve* reserve_;
};

#endif  // STUDENT_REGISTER_REGISTER_INDEX_MEMORY_H_
