/*
 * Runs the register from banner to exit status, with the console's buffers put in place of those
 * of std::cin and std::cout before anything is written.
 */
#include "console/startup.h"

#include "console/main_menu.h"
#include "io/console_io.h"
#include "io/console_streams.h"
#include "register/student_tree.h"

void insertSampleRecords(StudentTree& tree) {
  // 5254 becomes the root, 4848 and 8754 its children, and the other four fill the third level;
  // ascending order would make a chain.
  tree.insert(5254, 5552121, "Irvia", "Dunmoore");
  tree.insert(8754, 5557854, "Garrik", "Trevane");
  tree.insert(4848, 5556547, "Ysa", "Carwen");
  tree.insert(8854, 5552424, "Pelen", "Ashcombe");
  tree.insert(5142, 5550022, "Elvra", "Vantorff");
  tree.insert(1110, 5558301, "Odwin", "Hollerd");
  tree.insert(6254, 5551236, "Tam", "Quennford");
}

void showBanner() {
  io::writeLine("******************************************************");
  io::writeLine("******************************************************");
  io::writeLine("");
}

int runRegister() {
  io::ConsoleStreams console;
  showBanner();
  StudentTree tree;
  insertSampleRecords(tree);
  tree.runMenu();
  // The menu returns normally even after a fault, so the failure is asked for here; a plain end of
  // input still gives 0.
  return console.faulted() || tree.outOfMemory() ? 1 : 0;
}
