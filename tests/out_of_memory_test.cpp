// The register when the heap runs dry. This program replaces the global
// allocation functions, the aligned ones of the pools' blocks too, with ones
// that can be told to fail from the n-th allocation on, so each of an
// insert's allocations (a block of the node pool or of the name pool, the
// list of a pool's blocks, the nodes of the index) is made to fail in turn.
// They keep a ledger of what is out, and of memory given back by another
// function than the one that gave it, so that a leak or a mismatch shows
// without a sanitizer. A failed insert must
// leave the register exactly as it was and say it ran out of memory, and the
// register then takes no more records; the sanitizer build's leak check sees
// that nothing it took is lost. With the heap shut, the node pool and the
// index's reserve show what they serve of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "register/index_memory.h"
#include "register/node_pool.h"
#include "register/student_tree.h"
#include "tests/console_capture.h"

namespace {

// Allocations left before they fail; negative: never fail.
long allocationsLeft = -1;
// Whether aligned allocations (the pools' blocks) fail whatever is left.
bool blocksRunDry = false;

// The ledger of the heap: every block given out carries a header that says
// which function gave it, and every block given back is checked against
// it, so memory given back by the wrong function shows as a mismatch (and
// is not freed); the count of blocks out shows a leak.
enum class Kind : std::uint32_t { kScalar = 0x5ca1a7, kArray = 0xa77a7, kAligned = 0xa119ed };
struct alignas(std::max_align_t) Header {
  Kind kind;
  std::size_t alignment;  // asked for, of an aligned block
  void* whole;            // what malloc gave
};
struct Ledger {
  long out = 0;
  long mismatches = 0;
};
Ledger ledger;

// The aligned blocks given out, in order, and the memory the register asked
// to be kept on huge pages: logs of fixed size, as what an allocation logs
// must not allocate.
struct Logged {
  const void* at;
  std::size_t bytes;
  std::size_t alignment;
};
template <std::size_t kSize>
struct Log {
  std::array<Logged, kSize> entries{};
  std::size_t count = 0;
  void add(const Logged& entry) {
    if (count < kSize) entries[count] = entry;
    ++count;
  }
  std::vector<Logged> all() const {
    return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(count, kSize))};
  }
};
Log<4096> alignedBlocks;
Log<4096> advised;

bool mayAllocate(Kind kind) {
  if (allocationsLeft == 0 || (blocksRunDry && kind == Kind::kAligned)) return false;
  if (allocationsLeft > 0) --allocationsLeft;
  return true;
}

// A block of `size` bytes on a boundary of `alignment`, with its header
// just before it, from a larger one of malloc (every system has malloc; not
// every one an aligned form).
void* allocate(std::size_t size, Kind kind, std::size_t alignment = alignof(Header)) {
  if (!mayAllocate(kind)) return nullptr;
  void* whole = std::malloc(sizeof(Header) + alignment + size);
  if (whole == nullptr) return nullptr;
  const auto first = reinterpret_cast<std::uintptr_t>(whole) + sizeof(Header);
  auto* block = reinterpret_cast<char*>((first + alignment - 1) / alignment * alignment);
  new (block - sizeof(Header)) Header{kind, alignment, whole};
  ++ledger.out;
  if (kind == Kind::kAligned) alignedBlocks.add({block, size, alignment});
  return block;
}

// Out of line, so that the compiler does not take a replaced delete for a
// mismatch of malloc and delete.
// An aligned block must be given back with the alignment it was given with.
[[gnu::noinline]] void deallocate(void* memory, Kind kind, std::size_t alignment = 0) {
  if (memory == nullptr) return;
  const Header* header =
      reinterpret_cast<const Header*>(static_cast<char*>(memory) - sizeof(Header));
  if (header->kind != kind || (kind == Kind::kAligned && header->alignment != alignment)) {
    ++ledger.mismatches;
    return;
  }
  --ledger.out;
  std::free(header->whole);
}

void* orThrow(void* memory) {
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

class HeapRunsDryAfter {
 public:
  explicit HeapRunsDryAfter(long allocations) { allocationsLeft = allocations; }
  ~HeapRunsDryAfter() { allocationsLeft = -1; }
  HeapRunsDryAfter(const HeapRunsDryAfter&) = delete;
  HeapRunsDryAfter& operator=(const HeapRunsDryAfter&) = delete;
};

class BlocksRunDry {
 public:
  BlocksRunDry() { blocksRunDry = true; }
  ~BlocksRunDry() { blocksRunDry = false; }
  BlocksRunDry(const BlocksRunDry&) = delete;
  BlocksRunDry& operator=(const BlocksRunDry&) = delete;
};

}  // namespace

void* operator new(std::size_t size) { return orThrow(allocate(size, Kind::kScalar)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size, Kind::kArray)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, Kind::kScalar);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, Kind::kArray);
}
void operator delete(void* memory) noexcept { deallocate(memory, Kind::kScalar); }
void operator delete[](void* memory) noexcept { deallocate(memory, Kind::kArray); }
void operator delete(void* memory, std::size_t) noexcept { deallocate(memory, Kind::kScalar); }
void operator delete[](void* memory, std::size_t) noexcept { deallocate(memory, Kind::kArray); }
// The pools' blocks are aligned to cache lines.
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, Kind::kAligned, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return orThrow(allocate(size, Kind::kAligned, static_cast<std::size_t>(alignment)));
}
void operator delete(void* memory, std::align_val_t alignment) noexcept {
  deallocate(memory, Kind::kAligned, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory, std::size_t, std::align_val_t alignment) noexcept {
  deallocate(memory, Kind::kAligned, static_cast<std::size_t>(alignment));
}

#ifdef STUDENT_REGISTER_HUGE_PAGE_SEAM
// The register's calls of platform::preferHugePages, logged on their way
// (the link wraps the function: -Wl,--wrap).
extern "C" void __real__ZN8platform15preferHugePagesEPvm(void* memory, std::size_t bytes);
extern "C" void __wrap__ZN8platform15preferHugePagesEPvm(void* memory, std::size_t bytes) {
  advised.add({memory, bytes, 0});
  __real__ZN8platform15preferHugePagesEPvm(memory, bytes);
}
#endif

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

// Longer than a node keeps: the name pool holds it.
const std::string kLong(40, 'x');

TEST_P(OutOfMemory, FailedInsertChangesNothing) {
  // Enough records to fill the pools' first blocks and split index nodes.
  // With long names every record takes a slot of the name pool too.
  constexpr std::int32_t kRecords = 300;
  int failures = 0;
  for (const bool longNames : {false, true}) {
    const std::string last = longNames ? kLong : "L";
    for (std::int32_t size = 0; size < kRecords; ++size) {
      // A pool's block and the list of blocks, both pools', the index.
      for (long allowed = 0; allowed < 5; ++allowed) {
        const std::string at = std::to_string(size) + " records, " + std::to_string(allowed) +
                               " allocations, " + (longNames ? "long" : "short") + " names";
        // Every block the register took goes back with it, whether or not
        // the insert failed.
        const long out = ledger.out;
        {
          StudentTree tree;
          for (std::int32_t step = 0; step < size; ++step) {
            tree.insert(GetParam().id(step), step, "F", last.c_str());
          }
          const std::string before = everything(tree);
          {
            HeapRunsDryAfter dry(allowed);
            tree.insert(GetParam().id(size), size, "New", last.c_str());
          }
          ASSERT_TRUE(tree.isWellFormed()) << at;
          if (tree.outOfMemory()) {
            ++failures;
            ASSERT_EQ(everything(tree), before) << at;
            tree.insert(-1, 1, "Too", "Late");  // the heap is back, the register stays shut
            ASSERT_EQ(everything(tree), before) << at;
          } else {
            ASSERT_NE(everything(tree).find("New" + last), std::string::npos) << at;
          }
        }
        ASSERT_EQ(ledger.out, out) << at;
        ASSERT_EQ(ledger.mismatches, 0) << at;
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

// The name pool's first block full of long names: a delete gives its
// record's slot back, and the next long name takes it with no block to be
// had.
TEST(OutOfMemory, ADeletedRecordsNameSlotIsReused) {
  StudentTree tree;
  for (std::int32_t id = 0; id < 256; ++id) tree.insert(id, id, "F", kLong.c_str());
  BlocksRunDry dry;
  for (std::int32_t round = 0; round < 3; ++round) {
    talk([&] { tree.remove(255 + round); });
    tree.insert(256 + round, round, "G", kLong.c_str());
    ASSERT_FALSE(tree.outOfMemory()) << "round " << round;
  }
  EXPECT_EQ(talk([&] { tree.find(258); }), "258 2 G" + kLong + "\n");
}

// An update whose new name is long needs a slot unless the old one had one;
// without it the record stays as it was, nothing is confirmed, and the
// register takes nothing more. The name pool's first block is full, and no
// block can be had (the dialogue's own strings still can).
TEST(OutOfMemory, AnUpdateThatNeedsASlotThePoolCannotGive) {
  StudentTree tree;
  for (std::int32_t id = 0; id < 256; ++id) tree.insert(id, id, "F", kLong.c_str());
  tree.insert(1000, 1, "Short", "");
  const std::string asked = "Enter First Name: Enter Last Name: Enter new phone number: ";
  BlocksRunDry dry;
  // Long to long keeps its slot; long to short gives it back, and a short
  // name made long takes it again.
  EXPECT_EQ(talk([&] { tree.update(0); }, "Still " + kLong + " 3\n"),
            "0 0 F" + kLong + "\n" + asked + "ID Updated SuccessFully!!!!\n");
  talk([&] { tree.update(0); }, "Now short 4\n");
  talk([&] { tree.update(1000); }, "Then " + kLong + " 5\n");
  EXPECT_FALSE(tree.outOfMemory());
  EXPECT_EQ(talk([&] { tree.find(1000); }), "1000 5 Then" + kLong + "\n");
  const std::string before = everything(tree);
  EXPECT_EQ(talk([&] { tree.update(0); }, "Again " + kLong + " 6\n"), "0 4 Nowshort\n" + asked);
  EXPECT_TRUE(tree.outOfMemory());
  EXPECT_EQ(everything(tree), before);
}

// An insert that finds no memory ends the run as the end of input does: the
// farewell follows it, and the menu reads no further choice. The node pool's
// first block is full, and no block can be had.
TEST(OutOfMemory, TheMenuEndsAtAFailedInsert) {
  StudentTree tree;
  for (std::int32_t id = 0; id < 256; ++id) tree.insert(id, id, "F", "L");
  const std::string farewell = "Thank You for using my Program! BYE!!!!!!!\n";
  const std::string asked = "Enter Student's phone Number: ";
  BlocksRunDry dry;
  const std::string said = talk([&] { tree.runMenu(); }, "1 900 New Record 5550000\n5\n0\n");
  EXPECT_TRUE(tree.outOfMemory());
  ASSERT_NE(said.rfind(asked), std::string::npos) << said;
  EXPECT_EQ(said.substr(said.rfind(asked)), asked + farewell);
}

TEST(OutOfMemory, DeletedRecordsServeLaterInserts) {
  // More rounds of deleting a record and inserting another than the pool's
  // largest block has nodes: a register that kept its deleted records would
  // need the heap before the end.
  constexpr int kRounds = 20000;
  StudentTree tree;
  for (std::int32_t id = 0; id < 100; ++id) tree.insert(id * 10, id, "F", "L");
  const std::string before = everything(tree);
  {
    // What remove writes is not kept: keeping it would ask the heap.
    DiscardBuffer discard;
    std::streambuf* saved = std::cout.rdbuf(&discard);
    HeapRunsDryAfter dry(0);
    for (int round = 0; round < kRounds && !tree.outOfMemory(); ++round) {
      tree.remove(990 + round % 2);
      tree.insert(990 + (round + 1) % 2, 99, "F", "L");
    }
    std::cout.rdbuf(saved);
  }
  EXPECT_FALSE(tree.outOfMemory());
  EXPECT_TRUE(tree.isWellFormed());
  // Every round deleted the leaf the one before inserted.
  EXPECT_EQ(everything(tree), before);
}

// A register that has filled the blocks that double goes on to the blocks
// and chunks of a huge page, the node pool's and the index arena's, which
// are asked for as any other: the first insert that needs one that cannot be
// had changes nothing, and the register takes no more.
TEST(OutOfMemory, BlocksOnHugePagesFailAsAnyOther) {
  constexpr std::int32_t kFilled = 32512;
  // Scattered, so that the tree is not a chain, which the self-check would
  // take long to walk.
  const auto idOf = [](std::int32_t step) { return step * 7919 % 1000003; };
  const auto fill = [&idOf](StudentTree& tree, std::int32_t records) {
    for (std::int32_t step = 0; step < records; ++step) tree.insert(idOf(step), step, "F", "L");
  };
  // Where the first insert that needs a block fails, found on one register,
  // then made to fail on another filled alike.
  std::int32_t failing = kFilled;
  {
    StudentTree tree;
    fill(tree, kFilled);
    BlocksRunDry dry;
    for (; failing < 4 * kFilled; ++failing) {
      tree.insert(idOf(failing), failing, "F", "L");
      if (tree.outOfMemory()) break;
    }
    ASSERT_TRUE(tree.outOfMemory()) << "no block was needed";
  }
  const long out = ledger.out;
  {
    StudentTree tree;
    fill(tree, failing);
    const std::string before = everything(tree);
    {
      BlocksRunDry dry;
      tree.insert(idOf(failing), failing, "New", "L");
    }
    EXPECT_TRUE(tree.outOfMemory());
    EXPECT_TRUE(tree.isWellFormed());
    EXPECT_EQ(everything(tree), before);
  }
  EXPECT_EQ(ledger.out, out);
  EXPECT_EQ(ledger.mismatches, 0);
}

TEST(NodePool, EveryHandleNamesANodeOfItsOwnAcrossBlocks) {
  // The blocks that double and twenty of the large ones, those past 32 MiB
  // on huge pages: a handle on either side of each block boundary must name
  // a node apart from every other.
  constexpr NodePool::Handle kNodes = 700000;
  NodePool pool;
  std::vector<StudentNode*> nodes;
  for (NodePool::Handle i = 0; i < kNodes; ++i) {
    const NodePool::Handle handle = pool.take();
    ASSERT_NE(handle, NodePool::kNone);
    nodes.push_back(new (pool.at(handle))
                        StudentNode{static_cast<std::int32_t>(handle), 0, {}, 0, nullptr, nullptr});
  }
  for (NodePool::Handle handle = 0; handle < kNodes; ++handle) {
    ASSERT_EQ(pool.at(handle)->id, static_cast<std::int32_t>(handle));
  }
  std::sort(nodes.begin(), nodes.end());
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    ASSERT_GE(reinterpret_cast<const char*>(nodes[i]) - reinterpret_cast<const char*>(nodes[i - 1]),
              static_cast<std::ptrdiff_t>(sizeof(StudentNode)));
  }
}

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// What was logged since `first` entries.
std::vector<Logged> since(const std::vector<Logged>& log, std::size_t first) {
  return {log.begin() + static_cast<std::ptrdiff_t>(std::min(first, log.size())), log.end()};
}

// Whether `advice` names exactly the blocks of `wanted`, in order.
testing::AssertionResult adviceOn(const std::vector<Logged>& advice,
                                  const std::vector<Logged>& wanted) {
#ifdef STUDENT_REGISTER_HUGE_PAGE_SEAM
  if (advice.size() != wanted.size()) {
    return testing::AssertionFailure()
           << advice.size() << " blocks advised, wanted " << wanted.size();
  }
  for (std::size_t i = 0; i < advice.size(); ++i) {
    if (advice[i].at != wanted[i].at || advice[i].bytes != wanted[i].bytes) {
      return testing::AssertionFailure() << "advice " << i << " on another block";
    }
  }
#else
  static_cast<void>(advice);
  static_cast<void>(wanted);
#endif
  return testing::AssertionSuccess();
}

// A pool's blocks: the first of 256 nodes, each next twice as large until
// one fills a huge page, then a huge page each, aligned to one; those past
// the pool's first 32 MiB on huge pages are the ones asked to be kept on
// huge pages, and no other; each is given back with the alignment it was
// given.
TEST(NodePool, BlocksUpToAHugePageAndTheAdviceOnThem) {
  constexpr NodePool::Handle kNodes = 700000;
  const std::size_t firstBlock = alignedBlocks.count;
  const std::size_t firstAdvice = advised.count;
  const long mismatches = ledger.mismatches;
  {
    NodePool pool;
    for (NodePool::Handle i = 0; i < kNodes; ++i) ASSERT_NE(pool.take(), NodePool::kNone);
    const std::vector<Logged> blocks = since(alignedBlocks.all(), firstBlock);
    ASSERT_GT(blocks.size(), 20U);
    std::vector<Logged> wanted;
    std::size_t bytes = 256 * sizeof(StudentNode);
    std::size_t onHugePages = 0;
    for (const Logged& block : blocks) {
      ASSERT_EQ(block.bytes, bytes);
      const bool huge = bytes == kHugePageBytes;
      ASSERT_EQ(block.alignment, huge ? kHugePageBytes : 64U) << block.bytes << " bytes";
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block.at) % block.alignment, 0U);
      if (huge && onHugePages >= (std::size_t{32} << 20)) wanted.push_back(block);
      if (huge) onHugePages += bytes;
      bytes = std::min(2 * bytes, kHugePageBytes);
    }
    EXPECT_TRUE(adviceOn(since(advised.all(), firstAdvice), wanted));
  }
  EXPECT_EQ(ledger.mismatches, mismatches);
}

TEST(NodePool, NodesGivenBackServeLaterTakes) {
  constexpr std::size_t kLargest = 1000;
  NodePool pool;
  // Every node the pool ever gave (they are handed out in turn), and which
  // of them are out now; both sized before the heap shuts.
  for (std::size_t i = 0; i < kLargest; ++i) ASSERT_EQ(pool.take(), i);
  std::vector<bool> out(kLargest, true);
  std::size_t outCount = kLargest;
  std::mt19937 random(12345);

  // Cycles of giving back and taking, in any number up to the largest
  // register the pool has held: it never needs another block. The first
  // fault is told once the heap is back, as telling it takes memory.
  const char* fault = nullptr;
  int cycle = 0;
  {
    HeapRunsDryAfter dry(0);
    for (; cycle < 2000 && fault == nullptr; ++cycle) {
      for (std::size_t back = random() % (outCount + 1); back > 0; --back) {
        std::size_t at = random() % kLargest;
        while (!out[at]) at = (at + 1) % kLargest;
        pool.giveBack(static_cast<NodePool::Handle>(at));
        out[at] = false;
        --outCount;
      }
      for (std::size_t taken = random() % (kLargest - outCount + 1); taken > 0 && !fault; --taken) {
        const NodePool::Handle at = pool.take();
        if (at == NodePool::kNone) {
          fault = "the pool asked the heap";
        } else if (at >= kLargest) {
          fault = "a node it never gave before";
        } else if (out[at]) {
          fault = "a node that is out already";
        } else {
          out[at] = true;
          ++outCount;
        }
      }
    }
  }
  EXPECT_EQ(fault, nullptr) << "cycle " << cycle << ": " << fault;
}

// One allocation from the index's allocator of T, as the B-tree makes it.
struct Served {
  const char* start;
  std::size_t size;
  std::size_t alignment;
};

template <typename T>
Served allocateAs(IndexMemory& reserve, std::size_t count) {
  IndexAllocator<T> allocator(reserve);
  return {reinterpret_cast<const char*>(allocator.allocate(count)), count * sizeof(T), alignof(T)};
}

// The arena past its first 16 MiB, where its chunks go on huge pages:
// pieces apart from one another on cache lines, and once given back, served
// again without asking the heap.
TEST(IndexMemory, ServesPiecesPastItsFirstChunksAndTakesThemBack) {
  constexpr std::size_t kPieces = 48000;  // of 512 bytes: over 23 MiB
  constexpr std::size_t kBytes = 512;
  IndexMemory memory;
  IndexAllocator<char> allocator(memory);
  std::vector<char*> pieces;
  pieces.reserve(kPieces);
  for (int round = 0; round < 2; ++round) {
    const long out = ledger.out;
    for (std::size_t i = 0; i < kPieces; ++i) pieces.push_back(allocator.allocate(kBytes));
    if (round == 1) {
      EXPECT_EQ(ledger.out, out) << "the heap was asked again";
    }
    std::vector<char*> sorted = pieces;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(sorted[i]) % 64, 0U);
      if (i > 0) {
        ASSERT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(kBytes));
      }
    }
    for (char* piece : pieces) allocator.deallocate(piece, kBytes);
    pieces.clear();
  }
  EXPECT_FALSE(memory.used());
}

// The index's arena: chunks doubling from 16 KiB to a huge page and never
// past it, those of a huge page aligned to one, and those past the arena's
// first 16 MiB the ones asked to be kept on huge pages, and no other; each
// given back with the alignment it was given.
TEST(IndexMemory, ChunksUpToAHugePageAndTheAdviceOnThem) {
  constexpr std::size_t kPieces = 48000;  // of 512 bytes: over 23 MiB
  const std::size_t firstBlock = alignedBlocks.count;
  const std::size_t firstAdvice = advised.count;
  const long mismatches = ledger.mismatches;
  {
    IndexMemory memory;
    IndexAllocator<char> allocator(memory);
    std::vector<char*> pieces;
    pieces.reserve(kPieces);
    for (std::size_t i = 0; i < kPieces; ++i) pieces.push_back(allocator.allocate(512));
    const std::vector<Logged> chunks = since(alignedBlocks.all(), firstBlock);
    ASSERT_GT(chunks.size(), 10U);
    std::vector<Logged> wanted;
    std::size_t bytes = std::size_t{16} << 10;
    std::size_t total = 0;
    for (const Logged& chunk : chunks) {
      ASSERT_EQ(chunk.bytes, bytes);
      ASSERT_EQ(chunk.alignment, bytes == kHugePageBytes ? kHugePageBytes : 64U);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(chunk.at) % chunk.alignment, 0U);
      if (bytes == kHugePageBytes && total >= (std::size_t{16} << 20)) wanted.push_back(chunk);
      total += bytes;
      bytes = std::min(2 * bytes, kHugePageBytes);
    }
    EXPECT_TRUE(adviceOn(since(advised.all(), firstAdvice), wanted));
    for (char* piece : pieces) allocator.deallocate(piece, 512);
  }
  EXPECT_EQ(ledger.mismatches, mismatches);
}

TEST(IndexMemory, ServesAlignedUntilUsedUp) {
  struct Bytes24 {
    char bytes[24];
  };
  IndexMemory reserve;
  ASSERT_TRUE(reserve.ready());
  EXPECT_FALSE(reserve.used());
  // Room enough for far more than the reserve can give; taken before the
  // heap shuts.
  std::vector<Served> served;
  served.reserve(1 << 16);
  bool saidNo = false;
  {
    HeapRunsDryAfter dry(0);
    for (std::size_t i = 0; !saidNo && i < served.capacity() / 4; ++i) {
      try {
        served.push_back(allocateAs<char>(reserve, 1 + i % 37));
        served.push_back(allocateAs<double>(reserve, 1 + i % 5));
        served.push_back(allocateAs<Bytes24>(reserve, 1 + i % 3));
        served.push_back(allocateAs<std::max_align_t>(reserve, 1 + i % 7));
      } catch (const std::bad_alloc&) {
        saidNo = true;
      }
    }
  }
  EXPECT_TRUE(saidNo) << "the reserve never ran out";
  EXPECT_TRUE(reserve.used());
  std::size_t total = 0;
  for (const Served& piece : served) {
    total += piece.size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece.start) % piece.alignment, 0u);
  }
  // The deepest insert takes a few KiB; the reserve holds more than that.
  EXPECT_GE(total, std::size_t{8} << 10);
  std::sort(served.begin(), served.end(),
            [](const Served& a, const Served& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < served.size(); ++i) {
    ASSERT_LE(served[i - 1].start + served[i - 1].size, served[i].start) << "pieces overlap";
  }
  // Memory of the reserve goes back with it, never to the heap.
  for (const Served& piece : served) reserve.deallocate(const_cast<char*>(piece.start), piece.size);
}

}  // namespace
