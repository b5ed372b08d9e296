// The register when the heap runs dry. This program replaces the global
// allocation functions with ones that can be told to fail from the n-th
// allocation on, so each of an insert's allocations (a block of the node
// pool, the nodes of the index) is made to fail in turn. A failed insert must
// leave the register exactly as it was and say it ran out of memory, and the
// register then takes no more records; the sanitizer build's leak check sees
// that nothing it took is lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "register/student_tree.h"
#include "tests/console_capture.h"

namespace {

// Allocations left before they fail; negative: never fail.
long allocationsLeft = -1;

void* allocate(std::size_t size) {
  if (allocationsLeft == 0) return nullptr;
  if (allocationsLeft > 0) --allocationsLeft;
  return std::malloc(size == 0 ? 1 : size);
}

// Out of line, so that the compiler does not take a replaced delete for a
// mismatch of malloc and delete.
[[gnu::noinline]] void deallocate(void* memory) { std::free(memory); }

class HeapRunsDryAfter {
 public:
  explicit HeapRunsDryAfter(long allocations) { allocationsLeft = allocations; }
  ~HeapRunsDryAfter() { allocationsLeft = -1; }
  HeapRunsDryAfter(const HeapRunsDryAfter&) = delete;
  HeapRunsDryAfter& operator=(const HeapRunsDryAfter&) = delete;
};

}  // namespace

void* operator new(std::size_t size) {
  void* memory = allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { deallocate(memory); }
void operator delete[](void* memory) noexcept { deallocate(memory); }
void operator delete(void* memory, std::size_t) noexcept { deallocate(memory); }
void operator delete[](void* memory, std::size_t) noexcept { deallocate(memory); }

namespace {

std::string everything(const StudentTree& tree) {
  return talk([&] {
    tree.printInorder(tree.top());
    tree.printPreorder(tree.top());
    tree.printPostorder(tree.top());
  });
}

struct Filling {
  const char* name;
  std::int32_t (*id)(std::int32_t step);
};

void PrintTo(const Filling& filling, std::ostream* os) { *os << filling.name; }

class OutOfMemory : public testing::TestWithParam<Filling> {};

TEST_P(OutOfMemory, AFailedInsertLeavesTheRegisterAsItWas) {
  // Enough records to fill the pool's first blocks and split index nodes.
  constexpr std::int32_t kRecords = 300;
  int failures = 0;
  for (std::int32_t size = 0; size < kRecords; ++size) {
    for (long allowed = 0; allowed < 3; ++allowed) {
      StudentTree tree;
      for (std::int32_t step = 0; step < size; ++step) {
        tree.insert(GetParam().id(step), step, "F", "L");
      }
      const std::string before = everything(tree);
      {
        HeapRunsDryAfter dry(allowed);
        tree.insert(GetParam().id(size), size, "New", "Record");
      }
      ASSERT_TRUE(tree.isWellFormed()) << size << " records, " << allowed << " allocations";
      if (tree.outOfMemory()) {
        ++failures;
        ASSERT_EQ(everything(tree), before) << size << " records, " << allowed << " allocations";
        tree.insert(-1, 1, "Too", "Late");  // the heap is back, the register stays shut
        ASSERT_EQ(everything(tree), before) << size << " records, " << allowed << " allocations";
      } else {
        ASSERT_NE(everything(tree).find("NewRecord"), std::string::npos);
      }
    }
  }
  // The inserts that needed memory did fail; most need none at all.
  EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fillings, OutOfMemory,
    testing::Values(Filling{"ascending", [](std::int32_t step) { return step; }},
                    Filling{"descending", [](std::int32_t step) { return -step; }},
                    Filling{"scattered", [](std::int32_t step) { return (step * 7919) % 311; }},
                    Filling{"repeated", [](std::int32_t step) { return step % 3; }}));

TEST(OutOfMemory, AGivenBackNodeIsReusedWithoutAskingTheHeap) {
  StudentTree tree;
  for (std::int32_t id : {5, 3, 8}) tree.insert(id, id, "F", "L");
  talk([&] { tree.remove(8); });
  HeapRunsDryAfter dry(0);
  tree.insert(9, 9, "Reused", "");
  EXPECT_FALSE(tree.outOfMemory());
  EXPECT_EQ(tree.top()->right->id, 9);
}

}  // namespace
