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
// Ownership. The tree owns every node from its insertion until remove unlinks
// and frees it; the nodes left at the end are freed by the destructor. No
// walk recurses, so a register of any depth (one filled in ascending order of
// ID is a single chain) is safe.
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

#include <cstdint>

#include "io/console_io.h"

struct StudentNode {
  std::int32_t id;
  std::int32_t phone;
  io::NameBuffer name;  // first name directly followed by last name
  StudentNode* left;    // IDs smaller than id
  StudentNode* right;   // IDs equal to or greater than id
};

class StudentTree {
 public:
  StudentTree() = default;
  ~StudentTree();

  // One register per run, owning its nodes: copies would share them.
  StudentTree(const StudentTree&) = delete;
  StudentTree& operator=(const StudentTree&) = delete;

  // Adds a record; never refuses an ID. A joined name longer than 99 bytes is
  // cut (never inside a UTF-8 character).
  void insert(std::int32_t id, std::int32_t phone, const char* firstName, const char* lastName);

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

 private:
  void insertBelow(std::int32_t id, std::int32_t phone, const char* firstName,
                   const char* lastName, StudentNode* node);
  StudentNode* findBelow(std::int32_t id, StudentNode* node) const;

  StudentNode* root = nullptr;
};

#endif  // STUDENT_REGISTER_REGISTER_STUDENT_TREE_H_
