#include "register/student_tree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kNotFound = "The ID Does not Exists in TREE";

// firstName directly followed by lastName, cut to fit a name buffer, in
// `name`; returns its length.
std::size_t joinName(io::NameBuffer& name, const char* firstName, const char* lastName) {
  constexpr std::size_t kMaxLength = io::kNameCapacity - 1;
  std::size_t length = 0;
  for (const std::string_view part : {std::string_view(firstName), std::string_view(lastName)}) {
    const std::size_t taken = std::min(part.size(), kMaxLength - length);
    std::copy_n(part.data(), taken, name + length);
    length += taken;
    if (taken < part.size()) {
      length = io::cutLength(std::string_view(name, length), part[taken]);
      break;
    }
  }
  name[length] = '\0';
  return length;
}

// Writes `number` in decimal so that it ends just before `end`; returns
// where it begins. Digits come lowest first, so no length is worked out
// beforehand.
char* writeNumberBefore(char* end, std::int32_t number) {
  // Two digits a step, from a table of all hundred pairs.
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819"
      "2021222324252627282930313233343536373839"
      "4041424344454647484950515253545556575859"
      "6061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The magnitude of the least value, -2^31, is no int32_t.
  auto magnitude = static_cast<std::uint32_t>(number);
  if (number < 0) magnitude = 0U - magnitude;
  while (magnitude >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + std::size_t{2} * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + std::size_t{2} * magnitude, 2);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  if (number < 0) *--end = '-';
  return end;
}

// "<id> <phone> <name>" followed by `ending`, written as one line. It is
// put together here first so that the stream takes it in one piece: the
// listings write one of these per record. The numbers go in from the right
// of the space before the name.
void writeRecordLine(const StudentNode& node, std::string_view name, std::string_view ending) {
  constexpr std::size_t kNumbers = std::size_t{2} * (11 + 1);  // "-2147483648 " twice
  // Not set to zeros first: only what is written into it is read.
  char line[kNumbers + io::kNameCapacity + 1];
  char* const nameStart = line + kNumbers;
  char* start = nameStart;
  *--start = ' ';
  start = writeNumberBefore(start, node.phone);
  *--start = ' ';
  start = writeNumberBefore(start, node.id);
  std::memcpy(nameStart, name.data(), name.size());
  char* cursor = nameStart + name.size();
  cursor = std::copy(ending.begin(), ending.end(), cursor);
  io::writeLine(std::string_view(start, static_cast<std::size_t>(cursor - start)));
}

// Asks for a node's cache line, which holds all of it.
void prefetch(const StudentNode* node) {
  if (node != nullptr) __builtin_prefetch(node);
}

enum class Order { kPre, kIn, kPost };

// Depth-first walk of the subtree at `start`, calling `visit` on each node in
// the given order. It takes no memory however deep the tree is, and changes
// nothing: the way back up is each node's parent, and which side it came
// up from is the parent's link that leads to it.
template <typename Visit>
void walk(const StudentNode* start, const NodePool& nodes, Order order, Visit visit) {
  if (start == nullptr) return;
  const StudentNode* node = start;
  enum class From { kAbove, kLeft, kRight } from = From::kAbove;
  for (;;) {
    if (from == From::kAbove) {
      // Both children are needed soon; asking for them together lets the
      // cache misses overlap.
      prefetch(node->left);
      prefetch(node->right);
      if (order == Order::kPre) visit(*node);
      if (node->left != nullptr) {
        node = node->left;
        continue;
      }
      from = From::kLeft;
    }
    if (from == From::kLeft) {
      if (order == Order::kIn) visit(*node);
      if (node->right != nullptr) {
        node = node->right;
        from = From::kAbove;
        continue;
      }
    }
    if (order == Order::kPost) visit(*node);
    if (node == start) return;
    const StudentNode* child = node;
    node = nodes.at(node->parent);
    from = node->left == child ? From::kLeft : From::kRight;
  }
}

}  // namespace

StudentTree::Place StudentTree::placeFor(std::int32_t id) const {
  const Index::const_iterator gap = gapFor(id);
  const bool belowBefore = hangsFromBefore(gap, nullptr);
  // Empty for the top, when the register is empty.
  const Index::const_iterator parentEntry = belowBefore ? std::prev(gap) : gap;
  StudentNode* parent = parentEntry == index.end() ? nullptr : nodeOf(parentEntry);
  // The parent's link is written last, and the parent may lie anywhere in
  // memory: its cache line is asked for now, to come while the rest is done.
  if (parent != nullptr) __builtin_prefetch(belowBefore ? &parent->right : &parent->left, 1);
  return {id, gap, parentEntry, parent, belowBefore};
}

void StudentTree::expectInsert(std::int32_t id) {
  if (!memoryRanOut) expected = placeFor(id);
}

void StudentTree::insert(std::int32_t id, std::int32_t phone, const char* firstName,
                         const char* lastName) {
  if (memoryRanOut) return;
  io::NameBuffer name;
  const std::size_t nameLength = joinName(name, firstName, lastName);
  const Place place = expected && expected->id == id ? *expected : placeFor(id);
  expected.reset();
  const Index::const_iterator gap = place.gap;
  StudentNode* const parent = place.parent;
  const bool belowBefore = place.belowBefore;
  const NodePool::Handle handle = nodes.take();
  if (handle == NodePool::kNone) {
    memoryRanOut = true;
    return;
  }
  const NodePool::Handle parentHandle =
      parent == nullptr ? NodePool::kNone : place.parentEntry->second.handle;
  auto* fresh = new (nodes.at(handle)) StudentNode{id, phone, {}, parentHandle, nullptr, nullptr};
  // Both the node and, for a long name, its slot are had before anything
  // changes.
  if (!keepName(fresh->name, std::string_view(name, nameLength))) {
    nodes.giveBack(handle);
    memoryRanOut = true;
    return;
  }
  const std::optional<Index::iterator> entry = addToIndex(gap, id, handle);
  lastInserted = entry;
  if (!entry) {
    forgetName(fresh->name);
    nodes.giveBack(handle);
    memoryRanOut = true;
    return;
  }
  if (parent == nullptr) {
    root = fresh;
    return;
  }
  insertBelow(fresh, parent, belowBefore);
  if (belowBefore) std::prev(*entry)->second.hasRight = 1;
}

StudentTree::Index::const_iterator StudentTree::gapFor(std::int32_t id) const {
  // IDs that arrive in order, rising, falling or closing in from both ends,
  // each go beside the one before: its two sides are tried before a search.
  if (lastInserted) {
    const Index::const_iterator last = *lastInserted;
    if (last->first <= id) {
      // The last of all is the commonest case, and stepping past the end of
      // the B-tree climbs it: that one is told by the end itself.
      const Index::const_iterator next =
          std::prev(index.end()) == last ? index.end() : std::next(last);
      if (next == index.end() || id < next->first) return next;
    } else if (last == index.begin() || std::prev(last)->first <= id) {
      return last;
    }
  }
  return index.upper_bound(id);
}

std::optional<StudentTree::Index::iterator> StudentTree::addToIndex(Index::const_iterator gap,
                                                                    std::int32_t id,
                                                                    NodePool::Handle handle) {
  const Index::iterator entry = index.emplace_hint(gap, id, Entry{handle, 0});
  if (!indexMemory.used()) return entry;
  // The heap ran dry and the reserve finished the insert: undo it, which
  // takes no memory.
  index.erase(entry);
  return std::nullopt;
}

void StudentTree::insertBelow(StudentNode* fresh, StudentNode* node, bool right) {
  (right ? node->right : node->left) = fresh;
}

bool StudentTree::keepName(StoredName& stored, std::string_view name) {
  if (name.size() <= StoredName::kInline) {
    forgetName(stored);
    stored.keepInline(name);
    return true;
  }
  // A long name in place of another keeps its slot.
  const NamePool::Handle slot = stored.isLong() ? stored.slot() : longNames.take();
  if (slot == NamePool::kNone) return false;
  char* text = longNames.at(slot)->text;
  std::memcpy(text, name.data(), name.size());
  text[name.size()] = '\0';
  stored.keepInSlot(slot);
  return true;
}

void StudentTree::forgetName(const StoredName& stored) {
  if (stored.isLong()) longNames.giveBack(stored.slot());
}

std::string_view StudentTree::nameOf(const StudentNode& node) const {
  return node.name.isLong() ? longNames.at(node.name.slot())->text : node.name.text();
}

void StudentTree::writeListingLine(const StudentNode& node) const {
  writeRecordLine(node, nameOf(node), " ");
}

StudentNode* StudentTree::findBelow(std::int32_t id, StudentNode* node) const {
  while (node != nullptr && node->id != id) node = id < node->id ? node->left : node->right;
  return node;
}

bool StudentTree::holds(Index::const_iterator entry, std::int32_t id) const {
  return entry != index.end() && entry->first == id;
}

StudentTree::Index::const_iterator StudentTree::oldestOf(std::int32_t id) const {
  const Index::const_iterator first = index.lower_bound(id);
  return holds(first, id) ? first : index.end();
}

StudentNode* StudentTree::locate(std::int32_t id) const {
  // One lookup serves both ends of the search: the first of the ID's equals,
  // or, when it is absent, the gap below whose node the search runs out.
  const Index::const_iterator first = index.lower_bound(id);
  return findBelow(id, holds(first, id) ? nodeOf(first) : hangingFrom(first, nullptr));
}

bool StudentTree::hangsFromBefore(Index::const_iterator gap, const StudentNode* node) const {
  // Of the two neighbours one is an ancestor of the other, and the deeper
  // one has the free link on the side of the gap. A predecessor's right link
  // leads to the node itself or to a subtree that holds the successor; the
  // index says whether there is one, and only then is the node read.
  if (gap == index.begin()) return false;
  const Index::const_iterator before = std::prev(gap);
  return !before->second.hasRight || (node != nullptr && nodeOf(before)->right == node);
}

StudentNode* StudentTree::hangingFrom(Index::const_iterator gap, const StudentNode* node) const {
  if (hangsFromBefore(gap, node)) return nodeOf(std::prev(gap));
  return gap == index.end() ? nullptr : nodeOf(gap);
}

void StudentTree::printInorder(const StudentNode* node) const {
  if (node != root) {
    walk(node, nodes, Order::kIn, [this](const StudentNode& n) { writeListingLine(n); });
    return;
  }
  // The whole tree in order is the index. Its entries name the nodes ahead,
  // so their cache misses can be started well before each is written.
  constexpr int kAhead = 8;
  auto ahead = index.begin();
  for (int i = 0; i < kAhead && ahead != index.end(); ++i) ++ahead;
  for (auto entry = index.begin(); entry != index.end(); ++entry) {
    if (ahead != index.end()) __builtin_prefetch(nodeOf(ahead++));
    writeListingLine(*nodeOf(entry));
  }
}

void StudentTree::printPreorder(const StudentNode* node) const {
  walk(node, nodes, Order::kPre, [this](const StudentNode& n) { writeListingLine(n); });
}

void StudentTree::printPostorder(const StudentNode* node) const {
  walk(node, nodes, Order::kPost, [this](const StudentNode& n) { writeListingLine(n); });
}

void StudentTree::find(std::int32_t id) const {
  const StudentNode* match = locate(id);
  if (match == nullptr) {
    io::writeLine(kNotFound);
    return;
  }
  writeRecordLine(*match, nameOf(*match), "");
}

void StudentTree::update(std::int32_t id) {
  StudentNode* match = locate(id);
  if (match == nullptr) {
    io::writeLine(kNotFound);
    return;
  }
  writeRecordLine(*match, nameOf(*match), "");
  io::NameBuffer firstName;
  io::NameBuffer lastName;
  std::int32_t phone = 0;
  if (!(io::ask("Enter First Name: ", firstName) && io::ask("Enter Last Name: ", lastName) &&
        io::ask("Enter new phone number: ", phone))) {
    return;
  }
  io::NameBuffer name;
  const std::size_t nameLength = joinName(name, firstName, lastName);
  // A long name in place of a short one needs a slot: without it the record
  // stays as it was, and the run ends as for a failed insert.
  if (!keepName(match->name, std::string_view(name, nameLength))) {
    memoryRanOut = true;
    return;
  }
  match->phone = phone;
  io::writeLine("ID Updated SuccessFully!!!!");
}

void StudentTree::remove(std::int32_t id) {
  const Index::const_iterator oldest = oldestOf(id);
  if (oldest == index.end()) {
    io::writeLine(kNotFound);
    return;
  }
  StudentNode* match = nodeOf(oldest);
  if (match->left != nullptr || match->right != nullptr) {
    io::writeLine("THE ROOT HAS NO CHILDREN");
    return;
  }
  const NodePool::Handle handle = oldest->second.handle;
  lastInserted.reset();
  expected.reset();
  const Index::iterator gap = index.erase(oldest);
  if (hangsFromBefore(gap, match)) {
    std::prev(gap)->second.hasRight = 0;
    nodeOf(std::prev(gap))->right = nullptr;
  } else if (gap == index.end()) {
    root = nullptr;
  } else {
    nodeOf(gap)->left = nullptr;
  }
  forgetName(match->name);
  nodes.giveBack(handle);
  io::writeLine("ID DELETED SUCCESSFULLY!!!");
}

bool StudentTree::isChildOf(const StudentNode& node, NodePool::Handle parent) const {
  if (parent == NodePool::kNone) return &node == root;
  const StudentNode* above = nodes.at(parent);
  return above->left == &node || above->right == &node;
}

bool StudentTree::isWellFormed() const {
  // Each node must lie within the bounds its ancestors set: [low, high).
  struct Bounded {
    const StudentNode* node;
    std::int64_t low;
    std::int64_t high;
  };
  std::vector<Bounded> pending;
  if (root != nullptr) pending.push_back({root, INT64_MIN, INT64_MAX});
  std::size_t count = 0;
  while (!pending.empty()) {
    const Bounded at = pending.back();
    pending.pop_back();
    ++count;
    if (at.node->id < at.low || at.node->id >= at.high) return false;
    if (at.node->left != nullptr) pending.push_back({at.node->left, at.low, at.node->id});
    if (at.node->right != nullptr) pending.push_back({at.node->right, at.node->id, at.high});
  }
  if (count != index.size()) return false;
  auto indexed = index.begin();
  bool sameOrder = true;
  walk(root, nodes, Order::kIn, [&](const StudentNode& node) {
    const NodePool::Handle handle = indexed->second.handle;
    sameOrder = sameOrder && &node == nodes.at(handle) && node.id == indexed->first &&
                (node.right != nullptr) == (indexed->second.hasRight == 1) &&
                isChildOf(node, node.parent) &&
                (node.left == nullptr || node.left->parent == handle) &&
                (node.right == nullptr || node.right->parent == handle);
    ++indexed;
  });
  return sameOrder;
}
