// Drives the register and a plain reference tree side by side with random
// operations, and compares every answer and all three listings after each
// step. The reference walks down from the root for everything, as the
// register's rules are stated; the register finds its way through its index.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "register/student_tree.h"
#include "tests/console_capture.h"

namespace {

struct RefNode {
  std::int32_t id;
  std::int32_t phone;
  std::string name;
  std::unique_ptr<RefNode> left;
  std::unique_ptr<RefNode> right;
};

class ReferenceTree {
 public:
  void insert(std::int32_t id, std::int32_t phone, const std::string& name) {
    std::unique_ptr<RefNode>* link = &root_;
    while (*link) link = id < (*link)->id ? &(*link)->left : &(*link)->right;
    *link = std::make_unique<RefNode>(RefNode{id, phone, name, nullptr, nullptr});
  }

  std::string find(std::int32_t id) const {
    const RefNode* node = searchLink(id)->get();
    return node ? line(*node) + "\n" : kNotFound;
  }

  std::string update(std::int32_t id, std::int32_t phone, const std::string& first,
                     const std::string& last) {
    RefNode* node = searchLink(id)->get();
    if (!node) return kNotFound;
    const std::string shown = line(*node) + "\n";
    node->name = first + last;
    node->phone = phone;
    return shown +
           "Enter First Name: Enter Last Name: Enter new phone number: ID Updated "
           "SuccessFully!!!!\n";
  }

  std::string remove(std::int32_t id) {
    std::unique_ptr<RefNode>* link = searchLink(id);
    if (!*link) return kNotFound;
    if ((*link)->left || (*link)->right) return "THE ROOT HAS NO CHILDREN\n";
    link->reset();
    return "ID DELETED SUCCESSFULLY!!!\n";
  }

  // 0: in-order, 1: pre-order, 2: post-order.
  std::string listing(int order) const {
    std::string out;
    list(root_.get(), order, out);
    return out;
  }

 private:
  static constexpr const char* kNotFound = "The ID Does not Exists in TREE\n";

  static std::string line(const RefNode& node) {
    return std::to_string(node.id) + " " + std::to_string(node.phone) + " " + node.name;
  }

  static void list(const RefNode* node, int order, std::string& out) {
    if (!node) return;
    if (order == 1) out += line(*node) + " \n";
    list(node->left.get(), order, out);
    if (order == 0) out += line(*node) + " \n";
    list(node->right.get(), order, out);
    if (order == 2) out += line(*node) + " \n";
  }

  std::unique_ptr<RefNode>* searchLink(std::int32_t id) {
    std::unique_ptr<RefNode>* link = &root_;
    while (*link && (*link)->id != id) link = id < (*link)->id ? &(*link)->left : &(*link)->right;
    return link;
  }
  const std::unique_ptr<RefNode>* searchLink(std::int32_t id) const {
    return const_cast<ReferenceTree*>(this)->searchLink(id);
  }

  std::unique_ptr<RefNode> root_;
};

std::string listing(const StudentTree& tree, int order) {
  return talk([&] {
    if (order == 0) tree.printInorder(tree.top());
    if (order == 1) tree.printPreorder(tree.top());
    if (order == 2) tree.printPostorder(tree.top());
  });
}

struct Mix {
  std::uint32_t seed;
  std::int32_t idRange;  // small ranges repeat IDs often
  int steps;
};

void PrintTo(const Mix& mix, std::ostream* os) {
  *os << "seed " << mix.seed << ", " << mix.idRange << " IDs, " << mix.steps << " steps";
}

class ModelTest : public testing::TestWithParam<Mix> {};

TEST_P(ModelTest, RegisterMatchesPlainDescentAfterEveryStep) {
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
    const std::string last = "L" + std::to_string(random() % 100);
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
      ASSERT_EQ(listing(tree, order), reference.listing(order))
          << "step " << step << ", order " << order;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mixes, ModelTest,
                         testing::Values(Mix{1, 8, 600}, Mix{2, 30, 1500}, Mix{3, 200, 1500},
                                         Mix{4, 2000, 1500}, Mix{5, 60, 2000}));

}  // namespace
