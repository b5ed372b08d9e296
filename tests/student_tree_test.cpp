/*
 * Drives a register through its public calls and compares the console text they write, and the
 * links and names they leave, with literal expectations. Each test works on a tree of its own, in
 * many cases the seven sample records, whose shape is known. Output comes back through talk, which
 * can also supply typed input, while shape reads the nodes directly, so a wrong link shows even
 * where the text is right. Later tests damage nodes on purpose to try isWellFormed, then check how
 * long names are cut and how very deep trees are walked.
 */
#include "register/student_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/startup.h"
#include "tests/brief.h"
#include "tests/console_capture.h"

namespace {

// The shape as text: "id(left,right)", "-" for an empty link.
std::string shape(const StudentNode* node) {
  if (node == nullptr) return "-";
  // A leaf is its bare ID, so "-" appears only for an empty tree or beside a lone child, as in
  // "5254(-,9)". The function recurses once per level, so keep it to small trees.
  if (node->left == nullptr && node->right == nullptr) return std::to_string(node->id);
  return std::to_string(node->id) + "(" + shape(node->left) + "," + shape(node->right) + ")";
}

const char* const kSampleShape = "5254(4848(1110,5142),8754(6254,8854))";

// GoogleTest builds a new fixture for each test, so a test may change the tree without affecting
// the next.
class SampleTree : public testing::Test {
 protected:
  SampleTree() { insertSampleRecords(tree); }
  StudentTree tree;
};

TEST(StudentTreeInsert, FirstRecordBecomesTheRoot) {
  StudentTree tree;
  EXPECT_EQ(tree.top(), nullptr);
  EXPECT_EQ(talk([&] { tree.insert(-3, 0, "A", "B"); }), "");
  ASSERT_NE(tree.top(), nullptr);
  EXPECT_EQ(shape(tree.top()), "-3");
  EXPECT_EQ(tree.nameOf(*tree.top()), "AB");
}

TEST_F(SampleTree, SampleRecordsMakeACompleteTree) { EXPECT_EQ(shape(tree.top()), kSampleShape); }

TEST_F(SampleTree, EqualIdsGoRightAndTheOlderIsFound) {
  // Equal to the root, this goes right to 8754, then left past 6254, and becomes 6254's left
  // child. The third takes the same way, meets the second, and goes to its right.
  tree.insert(5254, 1, "Second", "Copy");
  tree.insert(5254, 2, "Third", "Copy");
  EXPECT_EQ(shape(tree.top()), "5254(4848(1110,5142),8754(6254(5254(-,5254),-),8854))");
  // The search stops at the first match on its way down, and a later equal ID is always placed
  // below the earlier one.
  EXPECT_EQ(talk([&] { tree.find(5254); }), "5254 5552121 IrviaDunmoore\n");
  EXPECT_EQ(
      talk([&] { tree.printInorder(tree.top()); }),
      "1110 5558301 OdwinHollerd \n4848 5556547 YsaCarwen \n5142 5550022 ElvraVantorff \n"
      "5254 5552121 IrviaDunmoore \n5254 1 SecondCopy \n5254 2 ThirdCopy \n"
      "6254 5551236 TamQuennford \n8754 5557854 GarrikTrevane \n8854 5552424 PelenAshcombe \n");
}

TEST_F(SampleTree, SignedIdsSortBelowPositiveOnes) {
  tree.insert(0, 7, "Zero", "");
  // The least 32-bit value is spelled as a difference because 2147483648 itself does not fit an
  // int. It lands left of 0; -1 then goes left at 0 and right at the least value.
  tree.insert(-2147483647 - 1, 8, "Least", "");
  tree.insert(-1, 9, "Minus", "One");
  EXPECT_EQ(shape(tree.top()), "5254(4848(1110(0(-2147483648(-,-1),-),-),5142),8754(6254,8854))");
}

TEST_F(SampleTree, ListingsWriteEveryRecordInTheirOrder) {
  // Lettered in ascending ID order, so the expected sums below read as the traversals: d is the
  // root, b and f its children. Listing lines end in a space before the newline, which find's line
  // does not have.
  const std::string a = "1110 5558301 OdwinHollerd \n", b = "4848 5556547 YsaCarwen \n",
                    c = "5142 5550022 ElvraVantorff \n", d = "5254 5552121 IrviaDunmoore \n",
                    e = "6254 5551236 TamQuennford \n", f = "8754 5557854 GarrikTrevane \n",
                    g = "8854 5552424 PelenAshcombe \n";
  EXPECT_EQ(talk([&] { tree.printInorder(tree.top()); }), a + b + c + d + e + f + g);
  EXPECT_EQ(talk([&] { tree.printPreorder(tree.top()); }), d + b + a + c + f + e + g);
  EXPECT_EQ(talk([&] { tree.printPostorder(tree.top()); }), a + c + b + e + g + f + d);
  // A subtree lists on its own, in each order; an empty one writes nothing.
  const StudentNode* right = tree.top()->right;
  EXPECT_EQ(talk([&] { tree.printInorder(right); }), e + f + g);
  EXPECT_EQ(talk([&] { tree.printPreorder(right); }), f + e + g);
  EXPECT_EQ(talk([&] { tree.printPostorder(right); }), e + g + f);
  EXPECT_EQ(talk([&] { tree.printInorder(tree.top()->left); }), a + b + c);
  EXPECT_EQ(talk([&] { tree.printInorder(nullptr); }), "");
}

TEST(StudentTreeRecordLine, LongestLineIsWrittenWhole) {
  StudentTree tree;
  const std::string name(99, 'n');
  // The longest possible line: two numbers of 11 characters, two spaces and 99 name bytes make
  // 123, before the ending that find or a listing adds.
  tree.insert(-2147483647 - 1, -2147483647 - 1, name.c_str(), "");
  const std::string line = "-2147483648 -2147483648 " + name;
  EXPECT_EQ(talk([&] { tree.find(-2147483647 - 1); }), line + "\n");
  EXPECT_EQ(talk([&] { tree.printInorder(tree.top()); }), line + " \n");
}

TEST_F(SampleTree, FindWritesTheRecordLineOrNotFound) {
  EXPECT_EQ(talk([&] { tree.find(5142); }), "5142 5550022 ElvraVantorff\n");
  EXPECT_EQ(talk([&] { tree.find(5143); }), "The ID Does not Exists in TREE\n");
}

TEST_F(SampleTree, UpdateReplacesNameAndPhoneInPlace) {
  // Kept to show that update writes into the same node instead of replacing it.
  const StudentNode* before = tree.top()->right->left;
  // The captured text holds no echo of the input, so the three prompts run together on one line.
  // The phone is read as decimal: its leading zeros drop and 5550101 is stored.
  EXPECT_EQ(talk([&] { tree.update(6254); }, "New Name 0005550101\n"),
            "6254 5551236 TamQuennford\nEnter First Name: Enter Last Name: "
            "Enter new phone number: ID Updated SuccessFully!!!!\n");
  EXPECT_EQ(shape(tree.top()), kSampleShape);
  ASSERT_EQ(tree.top()->right->left, before);
  EXPECT_EQ(before->id, 6254);
  EXPECT_EQ(before->phone, 5550101);
  EXPECT_EQ(tree.nameOf(*before), "NewName");
}

TEST_F(SampleTree, UpdateOfAMissingIdAsksNothing) {
  // The lookup must come before the first prompt, or a missing ID would use up input meant for the
  // next question.
  ConsoleCapture console("Left Unread 1");
  tree.update(1);
  EXPECT_EQ(console.output(), "The ID Does not Exists in TREE\n");
  EXPECT_EQ(console.unread(), "Left Unread 1");
}

TEST_F(SampleTree, UpdateCutShortChangesNothing) {
  // These inputs lack, in turn, a last name, a phone, a phone that is a number, and everything.
  // Name and phone must both stay, so nothing may be stored until all three answers are in.
  for (const std::string input : {"Only", "First Last", "First Last x", "\n"}) {
    talk([&] { tree.update(8854); }, input);
    EXPECT_EQ(tree.top()->right->right->phone, 5552424) << input;
    EXPECT_EQ(tree.nameOf(*tree.top()->right->right), "PelenAshcombe") << input;
  }
}

TEST_F(SampleTree, RemoveDeletesLeavesOnlyFromTheBottomUp) {
  const std::string deleted = "ID DELETED SUCCESSFULLY!!!\n";
  // The answer for a node with one child or two; the node stays where it is.
  const std::string hasChildren = "THE ROOT HAS NO CHILDREN\n";
  const std::string missing = "The ID Does not Exists in TREE\n";
  EXPECT_EQ(talk([&] { tree.remove(4848); }), hasChildren);
  EXPECT_EQ(talk([&] { tree.remove(5254); }), hasChildren);
  EXPECT_EQ(talk([&] { tree.remove(4849); }), missing);
  EXPECT_EQ(shape(tree.top()), kSampleShape);

  EXPECT_EQ(talk([&] { tree.remove(1110); }), deleted);
  // One child is enough to refuse: 5142 still hangs from 4848.
  EXPECT_EQ(talk([&] { tree.remove(4848); }), hasChildren);
  EXPECT_EQ(talk([&] { tree.remove(5142); }), deleted);
  EXPECT_EQ(talk([&] { tree.remove(4848); }), deleted);
  EXPECT_EQ(shape(tree.top()), "5254(-,8754(6254,8854))");

  // Children come before their parents here, so each ID is a leaf by the time its turn comes, the
  // root last.
  for (std::int32_t id : {6254, 8854, 8754, 5254})
    EXPECT_EQ(talk([&] { tree.remove(id); }), deleted);
  EXPECT_EQ(tree.top(), nullptr);
  EXPECT_EQ(talk([&] { tree.remove(5254); }), missing);
  EXPECT_EQ(talk([&] { tree.find(5254); }), missing);
  EXPECT_EQ(talk([&] { tree.printPreorder(tree.top()); }), "");

  // An emptied register must take a new root as a fresh one does.
  tree.insert(9, 9, "Back", "Again");
  EXPECT_EQ(shape(tree.top()), "9");
}

TEST_F(SampleTree, RemoveSeesOnlyTheOlderOfEqualIds) {
  // The newcomer hangs to the right of the older 8854. Remove finds the older one, which now has a
  // child, and refuses, so the newer cannot be reached by its ID.
  tree.insert(8854, 1, "Late", "Comer");
  EXPECT_EQ(talk([&] { tree.remove(8854); }), "THE ROOT HAS NO CHILDREN\n");
  EXPECT_EQ(shape(tree.top()), "5254(4848(1110,5142),8754(6254,8854(-,8854)))");
}

// The place looked up when an ID is read serves the insert of that ID alone,
// and goes with a delete, which may take the very node it hangs from.
TEST_F(SampleTree, AnExpectedPlaceServesItsOwnIdUntilTheRegisterChanges) {
  // The place for 1111 is to the right of 1110, the node deleted next. The insert must search
  // again, and ends up as 4848's left child.
  tree.expectInsert(1111);
  EXPECT_EQ(talk([&] { tree.remove(1110); }), "ID DELETED SUCCESSFULLY!!!\n");
  tree.insert(1111, 1, "After", "Delete");
  EXPECT_EQ(shape(tree.top()), "5254(4848(1111,5142),8754(6254,8854))");
  // The place found for 9000 is right of 8854. Were it used for ID 1, the ordering would break; 1
  // belongs left of 1111.
  tree.expectInsert(9000);
  tree.insert(1, 2, "Other", "Id");
  tree.insert(9000, 3, "Later", "");
  tree.expectInsert(6000);
  tree.insert(6000, 4, "As", "Expected");
  EXPECT_EQ(shape(tree.top()), "5254(4848(1111(1,-),5142),8754(6254(6000,-),8854(-,9000)))");
  EXPECT_TRUE(tree.isWellFormed());
}

// The self-check that the model test leans on must see each way a register
// can go wrong. The nodes are the tree's own, so a test may break them.
StudentNode& writable(const StudentNode* node) { return *const_cast<StudentNode*>(node); }

TEST_F(SampleTree, IsWellFormedSeesEveryKindOfDamage) {
  EXPECT_TRUE(tree.isWellFormed());
  StudentNode& root = writable(tree.top());
  StudentNode& leaf = writable(tree.top()->left->left);  // 1110

  leaf.id = 9000;  // out of the bounds its ancestors set, above or below
  EXPECT_FALSE(tree.isWellFormed());
  leaf.id = 1110;
  // Now too small instead of too large: everything right of 4848 must be at least 4848.
  root.left->right->id = 1;  // 5142, right of 4848
  EXPECT_FALSE(tree.isWellFormed());
  root.left->right->id = 5142;
  // 1111 still sorts below 4848, so a check of the ordering alone would pass; only the comparison
  // with the index can fail.
  leaf.id = 1111;  // within them, but not the ID the index holds
  EXPECT_FALSE(tree.isWellFormed());
  leaf.id = 1110;
  EXPECT_TRUE(tree.isWellFormed());

  root.left->left = nullptr;  // a node the index holds is not in the tree
  EXPECT_FALSE(tree.isWellFormed());
  // Unlinking did not free the node, so the reference still holds and the link can be restored.
  root.left->left = &leaf;

  // Two nodes swapped with their IDs: the ordering holds, the index's does not.
  std::swap(root.left->left, root.left->right);
  // After the links change sides, exchanging the IDs puts 1110 on the left again, but in the node
  // that the index knows as 5142.
  std::swap(root.left->left->id, root.left->right->id);
  std::swap(root.left->left->phone, root.left->right->phone);
  EXPECT_FALSE(tree.isWellFormed());
}

struct NameCase {
  std::string first;
  std::string last;
  std::string stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* os) { *os << brief(c.first) << " " << brief(c.last); }

class JoinedName : public testing::TestWithParam<NameCase> {};

TEST_P(JoinedName, CutToTheFieldByWholeCharacters) {
  const NameCase& c = GetParam();
  StudentTree tree;
  tree.insert(1, 1, c.first.c_str(), c.last.c_str());
  EXPECT_EQ(tree.nameOf(*tree.top()), c.stored);
}

// A stored name holds at most 99 bytes: 50 and 49 fit exactly, and "Ann" leaves room for 96. A
// character that would cross the limit is dropped whole: after 97 bytes the three-byte euro sign
// does not fit, and the letters behind it are not pulled forward, while a two-byte é does fit.
// After 98 bytes é is dropped too.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinedName,
    testing::Values(NameCase{"Odwin", "Hollerd", "OdwinHollerd"},
                    NameCase{std::string(50, 'a'), std::string(49, 'b'),
                             std::string(50, 'a') + std::string(49, 'b')},
                    NameCase{std::string(99, 'a'), std::string(99, 'b'), std::string(99, 'a')},
                    NameCase{std::string(300, 'a'), "b", std::string(99, 'a')},
                    NameCase{"Ann", std::string(99, 'b'), "Ann" + std::string(96, 'b')},
                    NameCase{std::string(97, 'b'),
                             "\xE2\x82\xAC"
                             "uro",
                             std::string(97, 'b')},
                    NameCase{std::string(98, 'b'), "\xC3\xA9", std::string(98, 'b')},
                    NameCase{std::string(97, 'b'), "\xC3\xA9", std::string(97, 'b') + "\xC3\xA9"}));

TEST(StudentTreeDepth, ChainsAreWalkedWithoutRecursion) {
  // Ascending IDs make a single right chain, descending ones a left chain.
  constexpr std::int32_t kCount = 20000;
  for (const bool ascending : {true, false}) {
    StudentTree tree;
    for (std::int32_t i = 0; i < kCount; ++i) tree.insert(ascending ? i : kCount - i, i, "N", "");
    // Post-order writes a node after both its subtrees, so the walk has to come back up the whole
    // chain. A recursive one would need a stack frame for each of the 20000 levels.
    const std::string listing = talk([&] { tree.printPostorder(tree.top()); });
    EXPECT_EQ(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')), kCount);
    // Looks up the deepest record, 19999 in the ascending chain and 1 in the descending one. Two
    // characters tell them apart, the second being the space after the ID 1.
    EXPECT_EQ(talk([&] { tree.find(ascending ? kCount - 1 : 1); }).substr(0, 2),
              ascending ? "19" : "1 ");
  }
}

}  // namespace
