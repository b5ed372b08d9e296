#include "register/student_tree.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kNotFound = "The ID Does not Exists in TREE";

// Stores firstName directly followed by lastName, cut to fit the field.
void setName(io::NameBuffer& name, const char* firstName, const char* lastName) {
  const std::size_t firstLength = std::strlen(firstName);
  const std::size_t lastLength = std::strlen(lastName);
  constexpr std::size_t kMaxLength = io::kNameCapacity - 1;
  if (firstLength + lastLength <= kMaxLength) {
    std::memcpy(name, firstName, firstLength);
    std::memcpy(name + firstLength, lastName, lastLength + 1);
    return;
  }
  char joined[2 * io::kNameCapacity];
  std::memcpy(joined, firstName, firstLength);
  std::memcpy(joined + firstLength, lastName, lastLength);
  const std::size_t length = io::cutLength(std::string_view(joined, kMaxLength), joined[kMaxLength]);
  std::memcpy(name, joined, length);
  name[length] = '\0';
}

StudentNode* makeNode(std::int32_t id, std::int32_t phone, const char* firstName,
                      const char* lastName) {
  auto* node = new StudentNode{id, phone, {}, nullptr, nullptr};
  setName(node->name, firstName, lastName);
  return node;
}

// "<id> <phone> <name>" followed by `ending`, written as one line.
void writeRecordLine(const StudentNode& node, std::string_view ending) {
  io::writeNumber(node.id);
  io::writeText(" ");
  io::writeNumber(node.phone);
  io::writeText(" ");
  io::writeText(node.name);
  io::writeLine(ending);
}

void writeListingLine(const StudentNode& node) { writeRecordLine(node, " "); }

enum class Order { kPre, kIn, kPost };

// Depth-first walk of the subtree at `start`, calling `visit` on each node in
// the given order. It keeps the path from `start` down to the current node
// instead of recursing, and tells whether it is entering a node or coming
// back up from its left or right child by the node it came from.
template <typename Visit>
void walk(const StudentNode* start, Order order, Visit visit) {
  std::vector<const StudentNode*> path;
  if (start != nullptr) path.push_back(start);
  const StudentNode* cameFrom = nullptr;
  while (!path.empty()) {
    const StudentNode* node = path.back();
    const bool entering =
        cameFrom == nullptr || cameFrom->left == node || cameFrom->right == node;
    const bool leftDone = entering || cameFrom == node->left;
    cameFrom = node;
    if (entering) {
      if (order == Order::kPre) visit(*node);
      if (node->left != nullptr) {
        path.push_back(node->left);
        continue;
      }
    }
    if (leftDone) {
      if (order == Order::kIn) visit(*node);
      if (node->right != nullptr) {
        path.push_back(node->right);
        continue;
      }
    }
    if (order == Order::kPost) visit(*node);
    path.pop_back();
  }
}

}  // namespace

StudentTree::~StudentTree() {
  // Rotating each left child up turns the tree into a right chain that is
  // freed from the top, with no stack however deep the tree is.
  while (root != nullptr) {
    if (StudentNode* left = root->left) {
      root->left = left->right;
      left->right = root;
      root = left;
    } else {
      StudentNode* next = root->right;
      delete root;
      root = next;
    }
  }
}

void StudentTree::insert(std::int32_t id, std::int32_t phone, const char* firstName,
                         const char* lastName) {
  if (root == nullptr) {
    root = makeNode(id, phone, firstName, lastName);
    return;
  }
  insertBelow(id, phone, firstName, lastName, root);
}

void StudentTree::insertBelow(std::int32_t id, std::int32_t phone, const char* firstName,
                              const char* lastName, StudentNode* node) {
  for (;;) {
    StudentNode*& next = id < node->id ? node->left : node->right;
    if (next == nullptr) {
      next = makeNode(id, phone, firstName, lastName);
      return;
    }
    node = next;
  }
}

StudentNode* StudentTree::findBelow(std::int32_t id, StudentNode* node) const {
  while (node != nullptr && node->id != id) node = id < node->id ? node->left : node->right;
  return node;
}

void StudentTree::printInorder(const StudentNode* node) const {
  walk(node, Order::kIn, writeListingLine);
}

void StudentTree::printPreorder(const StudentNode* node) const {
  walk(node, Order::kPre, writeListingLine);
}

void StudentTree::printPostorder(const StudentNode* node) const {
  walk(node, Order::kPost, writeListingLine);
}

void StudentTree::find(std::int32_t id) const {
  const StudentNode* match = findBelow(id, root);
  if (match == nullptr) {
    io::writeLine(kNotFound);
    return;
  }
  writeRecordLine(*match, "");
}

void StudentTree::update(std::int32_t id) {
  StudentNode* match = findBelow(id, root);
  if (match == nullptr) {
    io::writeLine(kNotFound);
    return;
  }
  writeRecordLine(*match, "");
  io::NameBuffer firstName;
  io::NameBuffer lastName;
  std::int32_t phone = 0;
  io::writeText("Enter First Name: ");
  if (!io::readWord(firstName)) return;
  io::writeText("Enter Last Name: ");
  if (!io::readWord(lastName)) return;
  io::writeText("Enter new phone number: ");
  if (!io::readNumber(phone)) return;
  setName(match->name, firstName, lastName);
  match->phone = phone;
  io::writeLine("ID Updated SuccessFully!!!!");
}

void StudentTree::remove(std::int32_t id) {
  // The link that leads to the current node is kept in hand, so that the
  // match can be cut off whether it hangs from a parent or is the root.
  StudentNode** link = &root;
  while (*link != nullptr && (*link)->id != id) {
    link = id < (*link)->id ? &(*link)->left : &(*link)->right;
  }
  StudentNode* match = *link;
  if (match == nullptr) {
    io::writeLine(kNotFound);
  } else if (match->left != nullptr || match->right != nullptr) {
    io::writeLine("THE ROOT HAS NO CHILDREN");
  } else {
    *link = nullptr;
    delete match;
    io::writeLine("ID DELETED SUCCESSFULLY!!!");
  }
}
