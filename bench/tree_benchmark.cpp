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
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "register/student_tree.h"
#include "tests/console_capture.h"

namespace {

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

void BM_Insert(benchmark::State& state, Order order) {
  const auto ids = idsInOrder(order, static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    StudentTree tree;
    fill(tree, ids);
    benchmark::DoNotOptimize(tree.top());
  }
  state.SetComplexityN(state.range(0));
}

void BM_Listings(benchmark::State& state, Order order) {
  StudentTree tree;
  fill(tree, idsInOrder(order, static_cast<std::int32_t>(state.range(0))));
  QuietConsole quiet;
  for (auto _ : state) {
    tree.printInorder(tree.top());
    tree.printPreorder(tree.top());
    tree.printPostorder(tree.top());
  }
  state.SetComplexityN(state.range(0));
}

// 10^5 finds, updates and deletes on a register of range(1) records, built
// in the given order. Deletes take leaves from the bottom up, so each one is
// at the far end of a chain.
void BM_FindUpdateDelete(benchmark::State& state, Order order) {
  const auto n = static_cast<std::int32_t>(state.range(0));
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
    for (std::int32_t i = 0; i < kOperations; ++i)
      tree->remove(ids[static_cast<std::size_t>(n - 1 - i)]);
    state.PauseTiming();
    std::cin.rdbuf(savedIn);
    tree.reset();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Each order is a family of its own, so that each gets its own complexity fit.
  const std::pair<const char*, Order> orders[] = {{"ascending", kAscending},
                                                  {"descending", kDescending},
                                                  {"zigzag", kZigzag},
                                                  {"random", kRandom}};
  for (const auto& [name, order] : orders) {
    const std::string suffix = std::string("/") + name;
    benchmark::RegisterBenchmark(("BM_Insert" + suffix).c_str(), BM_Insert, order)
        ->RangeMultiplier(4)
        ->Range(1 << 14, 1 << 20)
        ->Complexity(benchmark::oNLogN)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Listings" + suffix).c_str(), BM_Listings, order)
        ->RangeMultiplier(4)
        ->Range(1 << 14, 1 << 20)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
  }
  // The chain against the balanced register of the same size.
  for (const auto& [name, order] : {orders[0], orders[3]}) {
    benchmark::RegisterBenchmark((std::string("BM_FindUpdateDelete/") + name).c_str(),
                                 BM_FindUpdateDelete, order)
        ->Arg(1000000)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
