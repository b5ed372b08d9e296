// A plain reference for the register: the same ordering and search rules,
// with every operation walking down from the root as the rules are stated,
// and the answers the register writes built as strings. The model test and
// the tree fuzzer drive it beside a StudentTree and compare. Its walks
// recurse, so it serves trees of test size only.
#ifndef STUDENT_REGISTER_TESTS_REFERENCE_TREE_H_
#define STUDENT_REGISTER_TESTS_REFERENCE_TREE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "register/student_tree.h"
#include "tests/console_capture.h"

// A last name that makes `first` and it joined one of these lengths, as
// `choice` picks: on both sides of the room a node keeps for a name (35
// bytes), exactly at it, and the longest a name may be, so that names move
// in and out of the name pool's slots and reuse them.
inline std::string lastNameFor(const std::string& first, unsigned choice) {
  constexpr std::size_t kLengths[] = {8, 34, 35, 36, 60, 99};
  const std::size_t length = kLengths[choice % (sizeof kLengths / sizeof kLengths[0])];
  std::string last = "L" + std::to_string(choice % 100);
  if (first.size() + last.size() < length) last.append(length - first.size() - last.size(), 'x');
  return last;
}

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

  const RefNode* top() const { return root_.get(); }

  // 0: in-order, 1: pre-order, 2: post-order; of the subtree at `node`.
  static std::string listing(int order, const RefNode* node) {
    std::string out;
    list(node, order, out);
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

// What the register writes for the listing `order` (numbered as above) of
// the subtree at `node`.
inline std::string listing(const StudentTree& tree, int order, const StudentNode* node) {
  return talk([&] {
    if (order == 0) tree.printInorder(node);
    if (order == 1) tree.printPreorder(node);
    if (order == 2) tree.printPostorder(node);
  });
}

// A way down from the top: up to `depth` steps, step i to the right child
// when bit i of `rights` is set, to the left one otherwise. The two trees
// have one shape, so the same way reaches the same subtree in both; it ends
// early at an empty subtree.
struct Way {
  unsigned depth;
  std::uint32_t rights;
};

inline const RefNode* child(const RefNode& node, bool right) {
  return (right ? node.right : node.left).get();
}
inline const StudentNode* child(const StudentNode& node, bool right) {
  return right ? node.right : node.left;
}

template <typename Node>
const Node* follow(const Node* node, Way way) {
  for (unsigned step = 0; node && step < way.depth; ++step) {
    node = child(*node, ((way.rights >> step) & 1U) != 0);
  }
  return node;
}

#endif  // STUDENT_REGISTER_TESTS_REFERENCE_TREE_H_
