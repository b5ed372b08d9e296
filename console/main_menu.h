// The main menu: the user's whole dialogue with the register.
//
// StudentTree::runMenu (declared with the tree) writes the menu, reads a
// choice and runs its row, again and again until the user chooses 0:
//   1        the insert dialogue: ID, first name, last name, phone number;
//   2, 3, 4  asks for an ID and hands it to remove, find or update;
//   5, 6, 7  a heading, then the in-, pre- or post-order listing;
//   0        the farewell line, and runMenu returns;
//   other    the invalid-choice answer.
// Every row but 0 is followed by an empty line before the menu comes again.
//
// Answers to input that does not fit, given here and nowhere else:
//   - an entry that fails while input is left (not a number, out of the
//     32-bit range, a name that starts with a zero byte): the rest of that
//     input line is dropped, the row is abandoned with the register unchanged,
//     and the invalid-choice answer is written as for choice 8;
//   - the end of input at any entry, or an error reading it: the farewell
//     line, and runMenu returns;
//   - an error writing the output: runMenu returns at once, writing and
//     reading nothing more;
//   - an insert that ran out of memory: the farewell line, and runMenu
//     returns.
// A pass leaves nothing behind but the tree, so passes repeat without limit.
#ifndef STUDENT_REGISTER_CONSOLE_MAIN_MENU_H_
#define STUDENT_REGISTER_CONSOLE_MAIN_MENU_H_

#include "register/student_tree.h"

#endif  // STUDENT_REGISTER_CONSOLE_MAIN_MENU_H_
