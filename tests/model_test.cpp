// Drives the register and a plain reference tree side by side with random
// operations, and compares every answer and all three listings after each
// step. The reference walks down from the root for everything, as the
// register's rules are stated; the register finds its way through its index.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "register/student_tree.h"
#include "tests/console_capture.h"
#include "tests/reference_tree.h"

namespace {

struct Mix {
  std::uint32_t seed;
  std::int32_t idRange;  // small ranges repeat IDs often
  int steps;
};

void PrintTo(const Mix& mix, std::ostream* os) {
  *os << "seed " << mix.seed << ", " << mix.idRange << " IDs, " << mix.steps << " steps";
}

class ModelTest : public testing::TestWithParam<Mix> {};

TEST_P(ModelTest, MatchesPlainDescentAfterEveryStep) {
  const Mix mix = GetParam();
  std::mt19937 random(mix.seed);
  auto pickId = [&] {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(mix.idRange)) -
           mix.idRange / 3;
  };
  StudentTree tree;
  ReferenceTree reference;
  for (int step = 0; step < mix.steps; ++step) {
    const std::int32_t id = pickId();
    const auto phone = static_cast<std::int32_t>(random() % 10000000);
    const std::string first = "F" + std::to_string(step);
    const std::string last = lastNameFor(first, static_cast<unsigned>(random()));
    std::string expected;
    std::string actual;
    switch (random() % 6) {
      case 0:
      case 1:
        reference.insert(id, phone, first + last);
        actual = talk([&] { tree.insert(id, phone, first.c_str(), last.c_str()); });
        break;
      case 2:
        expected = reference.remove(id);
        actual = talk([&] { tree.remove(id); });
        break;
      case 3:
        expected = reference.find(id);
        actual = talk([&] { tree.find(id); });
        break;
      default:
        expected = reference.update(id, phone, first, last);
        actual =
            talk([&] { tree.update(id); }, first + " " + last + " " + std::to_string(phone) + "\n");
        break;
    }
    ASSERT_EQ(actual, expected) << "step " << step << ", id " << id;
    ASSERT_TRUE(tree.isWellFormed()) << "step " << step;
    for (int order = 0; order < 3; ++order) {
      ASSERT_EQ(listing(tree, order, tree.top()), ReferenceTree::listing(order, reference.top()))
          << "step " << step << ", order " << order;
    }
  }
}

// The last mix, with IDs that seldom meet, grows past the pool's first
// blocks, so that handles on both sides of a block's end are in use.
INSTANTIATE_TEST_SUITE_P(Mixes, ModelTest,
                         testing::Values(Mix{1, 8, 600}, Mix{2, 30, 1500}, Mix{3, 200, 1500},
                                         Mix{4, 2000, 1500}, Mix{5, 60, 2000},
                                         Mix{6, 1000000, 2400}));

}  // namespace
