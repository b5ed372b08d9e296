#include "register/index_memory.h"

#include <functional>
#include <new>

MemoryReserve::MemoryReserve()
    : reserve(static_cast<char*>(::operator new(kReserveBytes, std::nothrow))) {}

MemoryReserve::~MemoryReserve() { ::operator delete(reserve); }

void* MemoryReserve::allocate(std::size_t bytes) {
  if (void* memory = ::operator new(bytes, std::nothrow)) return memory;
  const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  // Never short for an insert the register has accepted; the allocator must
  // still say so if it were.
  if (!ready() || rounded > kReserveBytes - taken) throw std::bad_alloc();
  void* memory = reserve + taken;
  taken += rounded;
  return memory;
}

void MemoryReserve::deallocate(void* memory) {
  if (!holds(memory)) ::operator delete(memory);
}

bool MemoryReserve::holds(const void* memory) const {
  // Compared as the standard orders unrelated pointers.
  const std::less<const void*> before;
  return ready() && !before(memory, reserve) && before(memory, reserve + kReserveBytes);
}
