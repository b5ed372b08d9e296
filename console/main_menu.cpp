#include "console/main_menu.h"

#include <cstdint>
#include <iostream>
#include <string_view>

#include "io/console_io.h"

namespace {

void writeMenu() {
  io::writeLine("********************* Binary Tree *********************");
  io::writeLine("====================== Main Menu ======================");
  io::writeLine("1. Insert");
  io::writeLine("2. Delete");
  io::writeLine("3. Find");
  io::writeLine("4. Update");
  io::writeLine("5. Print Inorder");
  io::writeLine("6. Print Preorder");
  io::writeLine("7. Print Postorder");
  io::writeLine("0. Exit");
  io::writeText("Please make your selection between (0-7):");
}

void answerInvalidChoice() {
  io::writeLine("\n Enter numbers between 1-7 ");
  io::writeText("\n");
}

void sayFarewell() { io::writeLine("Thank You for using my Program! BYE!!!!!!!"); }

void runInsertRow(StudentTree& tree) {
  std::int32_t id = 0;
  std::int32_t phone = 0;
  io::NameBuffer firstName;
  io::NameBuffer lastName;
  // Each prompt only once the answer before it was read.
  if (!io::ask("\nEnter a new Student's ID: ", id)) return;
  // The record's place is looked for while the rest of it is asked for.
  tree.expectInsert(id);
  if (io::ask("Enter Student's First Name: ", firstName) &&
      io::ask("Enter Student's Last Name: ", lastName) &&
      io::ask("Enter Student's phone Number: ", phone)) {
    tree.insert(id, phone, firstName, lastName);
  }
}

template <typename Operation>
void runIdRow(StudentTree& tree, Operation operation) {
  std::int32_t id = 0;
  if (io::ask("\nEnter Student's ID: ", id)) (tree.*operation)(id);
}

template <typename Listing>
void runListingRow(const StudentTree& tree, std::string_view heading, Listing listing) {
  io::writeLine(heading);
  (tree.*listing)(tree.top());
}

}  // namespace

void StudentTree::runMenu() {
  for (;;) {
    writeMenu();
    std::int32_t choice = -1;
    if (io::readNumber(choice)) {
      switch (choice) {
        case 0:
          sayFarewell();
          return;
        case 1:
          runInsertRow(*this);
          break;
        case 2:
          runIdRow(*this, &StudentTree::remove);
          break;
        case 3:
          runIdRow(*this, &StudentTree::find);
          break;
        case 4:
          runIdRow(*this, &StudentTree::update);
          break;
        case 5:
          runListingRow(*this, "\n\n Inorder: ", &StudentTree::printInorder);
          break;
        case 6:
          runListingRow(*this, "\n\n Preorder: ", &StudentTree::printPreorder);
          break;
        case 7:
          runListingRow(*this, "\n\n Postorder: ", &StudentTree::printPostorder);
          break;
        default:
          answerInvalidChoice();
          continue;
      }
    }
    // A failed entry, in the choice or inside the row, is answered here once.
    // Output that has failed ends the run at once: no answer could be seen.
    if (std::cout.bad()) return;
    // A register that cannot grow ends the run as the end of input does.
    if (outOfMemory()) {
      sayFarewell();
      return;
    }
    if (std::cin.fail()) {
      if (std::cin.eof()) {
        sayFarewell();
        return;
      }
      std::cin.clear();
      io::dropRestOfLine();
      answerInvalidChoice();
      continue;
    }
    io::writeLine("\n");
  }
}
