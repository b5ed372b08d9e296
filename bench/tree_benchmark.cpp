// The register's operations by order of arrival and size, with their
// complexity. Console output goes to a buffer that discards it, so only the
// tree's own work is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <streambuf>
#include <vector>

#include "register/student_tree.h"

namespace {

class DiscardBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Sends std::cout to the discard buffer for one benchmark.
class QuietConsole {
 public:
  QuietConsole() : saved_(std::cout.rdbuf(&discard_)) {}
  ~QuietConsole() { std::cout.rdbuf(saved_); }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

 private:
  DiscardBuffer discard_;
  std::streambuf* saved_;
};

enum Order { kAscending, kDescending, kZigzag, kRandom };

std::vector<std::int32_t> idsInOrder(Order order, std::int32_t n) {
  std::vector<std::int32_t> ids(static_cast<std::size_t>(n));
  std::iota(ids.begin(), ids.end(), 1);
  if (order == kDescending) std::reverse(ids.begin(), ids.end());
  if (order == kZigzag) {
    std::vector<std::int32_t> zigzag;
    for (std::int32_t low = 1, high = n; low <= high; ++low, --high) {
      zigzag.push_back(low);
      if (low != high) zigzag.push_back(high);
    }
    ids = zigzag;
  }
  if (order == kRandom) std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
  return ids;
}

void fill(StudentTree& tree, const std::vector<std::int32_t>& ids) {
  for (std::int32_t id : ids) tree.insert(id, 5550000, "First", "Last");
}

void BM_Insert(benchmark::State& state) {
  const auto order = static_cast<Order>(state.range(0));
  const auto ids = idsInOrder(order, static_cast<std::int32_t>(state.range(1)));
  for (auto _ : state) {
    StudentTree tree;
    fill(tree, ids);
    benchmark::DoNotOptimize(tree.top());
  }
  state.SetComplexityN(state.range(1));
}

void BM_Listings(benchmark::State& state) {
  const auto order = static_cast<Order>(state.range(0));
  StudentTree tree;
  fill(tree, idsInOrder(order, static_cast<std::int32_t>(state.range(1))));
  QuietConsole quiet;
  for (auto _ : state) {
    tree.printInorder(tree.top());
    tree.printPreorder(tree.top());
    tree.printPostorder(tree.top());
  }
  state.SetComplexityN(state.range(1));
}

// 10^5 finds, updates and deletes on a register of range(1) records, built
// in the given order. Deletes take leaves from the bottom up, so each one is
// at the far end of a chain.
void BM_FindUpdateDelete(benchmark::State& state) {
  const auto order = static_cast<Order>(state.range(0));
  const auto n = static_cast<std::int32_t>(state.range(1));
  constexpr std::int32_t kOperations = 100000;
  const auto ids = idsInOrder(order, n);
  std::vector<std::int32_t> probes(ids.begin(), ids.end());
  std::shuffle(probes.begin(), probes.end(), std::mt19937(7));
  probes.resize(kOperations);
  std::string answers;
  for (int i = 0; i < kOperations; ++i) answers += "New Name 5551234\n";
  QuietConsole quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = std::make_unique<StudentTree>();
    fill(*tree, ids);
    std::istringstream input(answers);
    std::streambuf* savedIn = std::cin.rdbuf(input.rdbuf());
    state.ResumeTiming();
    for (std::int32_t id : probes) tree->find(id);
    for (std::int32_t id : probes) tree->update(id);
    for (std::int32_t i = 0; i < kOperations; ++i) tree->remove(ids[static_cast<std::size_t>(n - 1 - i)]);
    state.PauseTiming();
    std::cin.rdbuf(savedIn);
    tree.reset();
    state.ResumeTiming();
  }
}

void orders(benchmark::internal::Benchmark* b, std::int64_t low, std::int64_t high) {
  for (int order : {kAscending, kDescending, kZigzag, kRandom}) {
    for (std::int64_t n = low; n <= high; n *= 4) b->Args({order, n});
  }
}

BENCHMARK(BM_Insert)
    ->Apply([](auto* b) { orders(b, 1 << 14, 1 << 20); })
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Listings)
    ->Apply([](auto* b) { orders(b, 1 << 14, 1 << 20); })
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUpdateDelete)
    ->Args({kAscending, 1000000})
    ->Args({kRandom, 1000000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
