// The student register: a binary search tree of student records keyed by ID.
//
// Ordering rule. For every node, all IDs in its left subtree are smaller than
// its ID and all IDs in its right subtree are equal or greater. IDs need not
// be unique: a repeated ID goes to the right of the records already holding
// it, so in-order lists equal IDs oldest first. The tree is never rebalanced;
// its shape is the order of insertion, and users see that shape in the pre-
// and post-order listings and in which records may be deleted.
//
// Search rule. Find, update and remove walk down from the root, left when the
// ID is smaller than a node's, right otherwise, and stop at the first node
// holding the ID: of several records with one ID only the oldest is reached.
//
// Index. Beside the links the tree keeps an ordered index of its nodes: the
// in-order sequence itself, equal IDs oldest first. It never changes the
// shape; it only tells where a walk down from the root would end, so that
// the walk need not be taken. That keeps every operation O(log n) even when
// the tree is a chain. It rests on facts of a tree grown by plain insertion
// and pruned only at the leaves:
//   - a new node hangs below its in-order predecessor, as right child, when
//     that one has no right child, and otherwise below its in-order
//     successor, as left child;
//   - the match of the search rule is the oldest record of the ID, the first
//     of its equals in the index;
//   - a leaf is the right child of its predecessor or else the left child of
//     its successor.
//
// The index is a B-tree, many entries to a node, so that a lookup touches a
// few cache lines rather than one per level. An entry is eight bytes: the
// ID, the node's handle in the pool, and whether the node has a right child,
// which is all an insert needs to know of its in-order predecessor, so that
// it learns where the new node hangs without reading another node.
//
// Ownership. The tree owns every node from its insertion until remove unlinks
// it. Nodes live in a pool (register/node_pool.h), and names too long for a
// node in a second one: a deleted leaf's memory is reused by the next
// insert, and all of it goes back to the heap at once with the tree, with no
// walk over the nodes.
//
// Walks. No walk recurses, none takes memory and none changes a node: each
// node keeps the handle of its parent, the way back up, so a register of
// any depth (one filled in ascending order of ID is a single chain) is
// listed in constant space, and a listing cannot fail. The whole register
// in order is the index itself, read front to back, which names the nodes to
// come so that they can be fetched ahead.
//
// Memory. When the heap cannot give an insert what it needs (a node, a slot
// for a long name, room in the index), the insert changes nothing and the
// tree reports that it ran out of memory; it takes no further records, and
// the menu ends the run. So does an update whose new name needs a slot the
// heap cannot give: the record stays as it was. The index never sees a
// failed allocation (register/index_memory.h).
//
// Console. The operations talk to the user themselves through io/console_io.h:
//   insert            writes nothing;
//   print*order       one listing line per record: "<id> <phone> <name> ";
//   find              the record line "<id> <phone> <name>", or the not-found
//                     line;
//   update            the record line, then asks for the new first name, last
//                     name and phone number and confirms;
//   remove            deletes only a record without children, and says so.
// An entry that fails inside update leaves the record as it was; the menu
// (console/main_menu.h) gives the answer to the failed input.
#ifndef STUDENT_REGISTER_REGISTER_STUDENT_TREE_H_
#define STUDENT_REGISTER_REGISTER_STUDENT_TREE_H_

#include <absl/container/btree_map.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "io/console_io.h"
#include "register/index_memory.h"
#include "register/node_pool.h"
#include "register/student_node.h"

class StudentTree {
 public:
  StudentTree() = default;

  // One register per run, owning its nodes: copies would share them.
  StudentTree(const StudentTree&) = delete;
  StudentTree& operator=(const StudentTree&) = delete;

  // Adds a record; never refuses an ID. A joined name longer than 99 bytes is
  // cut (never inside a UTF-8 character). When memory runs out the register
  // stays as it was and outOfMemory() turns true.
  void insert(std::int32_t id, std::int32_t phone, const char* firstName, const char* lastName);
  // The ID of the record to be inserted next, read before the rest of it:
  // its place is looked up now, and its parent's cache line asked for, so
  // that they come while the rest is asked for. The insert of that ID that
  // follows takes them, as nothing else changes the register in between; a
  // delete, or an insert of another ID, forgets them.
  void expectInsert(std::int32_t id);

  // Each lists the subtree at `node` (nothing when it is empty).
  void printInorder(const StudentNode* node) const;
  void printPreorder(const StudentNode* node) const;
  void printPostorder(const StudentNode* node) const;

  void find(std::int32_t id) const;
  void update(std::int32_t id);
  void remove(std::int32_t id);

  // The main menu, until the user chooses 0 or the input ends. Defined with
  // the rest of the dialogue in console/main_menu.cpp.
  void runMenu();

  // The top node, empty when the register holds no records.
  const StudentNode* top() const { return root; }
  // The name of one of the register's records, wherever it is kept.
  std::string_view nameOf(const StudentNode& node) const;

  // Whether an insert could not get the memory for its record.
  bool outOfMemory() const { return memoryRanOut; }

  // Self-check for tests: every node obeys the ordering rule and the index
  // holds exactly the tree's nodes, with their IDs, in in-order.
  bool isWellFormed() const;

 private:
  // What the index keeps of a node beside its ID: its handle, and whether
  // its right link is taken (kept equal to node->right != nullptr).
  struct Entry {
    NodePool::Handle handle : 31;
    NodePool::Handle hasRight : 1;
  };
  // In-order by ID, each entry keeping its node's ID beside the link so that
  // a lookup reads no node. An entry for an ID already present goes after
  // its equals, which is where the tree puts the node. With std::less on
  // integers the B-tree scans each node from its start: a scan's loads do
  // not wait on one another, so a node's cache lines arrive together, where
  // a search by halves would wait for each in turn.
  using Index = absl::btree_multimap<std::int32_t, Entry, std::less<std::int32_t>,
                                     IndexAllocator<std::pair<const std::int32_t, Entry>>>;

  // Where a new record of `id` goes: the gap in the index it enters, and
  // the node it hangs from (empty for the top) with that node's entry, on
  // the side before it or after.
  struct Place {
    std::int32_t id;
    Index::const_iterator gap;
    Index::const_iterator parentEntry;
    StudentNode* parent;
    bool belowBefore;
  };
  Place placeFor(std::int32_t id) const;

  // Hangs `fresh` from `node`, on the side its ID sends it: the right when
  // `node` is its in-order predecessor, else the left. `node` is where the
  // descent from the root would end, found in the index, so that link is
  // empty and `node` need not be read.
  void insertBelow(StudentNode* fresh, StudentNode* node, bool right);
  // Where a record of `id` enters the index: after every record of an equal
  // ID, as the descent sends it right of them.
  Index::const_iterator gapFor(std::int32_t id) const;
  // Enters the node of `handle` in the index just before `gap`; empty, with
  // the index unchanged, when the heap could not give the memory for it.
  std::optional<Index::iterator> addToIndex(Index::const_iterator gap, std::int32_t id,
                                            NodePool::Handle handle);
  // Keeps `name` in `stored`, inline or in a slot of the name pool, giving
  // back a slot no longer needed; false, with `stored` unchanged, when a
  // slot was needed and the heap had none.
  bool keepName(StoredName& stored, std::string_view name);
  // Gives back the slot of a name that goes.
  void forgetName(const StoredName& stored);
  void writeListingLine(const StudentNode& node) const;
  // The plain search from `node`, which must lie on the ID's search path.
  StudentNode* findBelow(std::int32_t id, StudentNode* node) const;

  // Whether `node` is a child of the node of `parent`, or the top when that
  // is none.
  bool isChildOf(const StudentNode& node, NodePool::Handle parent) const;
  // The match of the search rule for `id`, or empty.
  StudentNode* locate(std::int32_t id) const;
  // The index entry of that match: the first of its equals, or end().
  Index::const_iterator oldestOf(std::int32_t id) const;
  // Whether `entry` is one of the ID's.
  bool holds(Index::const_iterator entry, std::int32_t id) const;
  // The node of an index entry.
  StudentNode* nodeOf(Index::const_iterator entry) const { return nodes.at(entry->second.handle); }
  // Whether a record whose in-order neighbours are those on either side of
  // `gap` hangs from (or would hang from, when `node` is empty) the one
  // before it, rather than from the one after.
  bool hangsFromBefore(Index::const_iterator gap, const StudentNode* node) const;
  // That node; empty for the root.
  StudentNode* hangingFrom(Index::const_iterator gap, const StudentNode* node) const;

  StudentNode* root = nullptr;
  NodePool nodes;
  NamePool longNames;
  IndexMemory indexMemory;
  Index index{IndexAllocator<Index::value_type>(indexMemory)};
  // The entry of the record inserted last, while the index has not changed
  // since.
  std::optional<Index::iterator> lastInserted;
  // The place looked up for the record expected next.
  std::optional<Place> expected;
  bool memoryRanOut = !indexMemory.ready();
};

#endif  // STUDENT_REGISTER_REGISTER_STUDENT_TREE_H_
