// libFuzzer target: the whole dialogue, banner to farewell, on arbitrary
// bytes as the user's input. After each run the register must still obey the
// ordering rule, with its index agreeing node for node. The sanitizers catch
// the rest: overruns, leaks, undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "console/startup.h"
#include "register/student_tree.h"
#include "tests/console_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::stringbuf input(std::string(reinterpret_cast<const char*>(data), size), std::ios::in);
  DiscardBuffer output;
  std::streambuf* savedIn = std::cin.rdbuf(&input);
  std::streambuf* savedOut = std::cout.rdbuf(&output);
  std::cin.clear();
  {
    StudentTree tree;
    showBanner();
    insertSampleRecords(tree);
    tree.runMenu();
    if (!tree.isWellFormed()) std::abort();
  }
  std::cin.rdbuf(savedIn);
  std::cout.rdbuf(savedOut);
  return 0;
}
