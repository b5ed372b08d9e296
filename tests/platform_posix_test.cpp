// Where a POSIX console's input ends: a terminal that has hung up is a
// fault, where Ctrl-D at a terminal, /dev/null and a pipe whose writer has
// gone are the end of input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/platform.h"
#include "tests/pseudo_terminal.h"

namespace {

struct EndCase {
  std::string what;
  // Sets up the end, given a terminal to use, and gives the descriptor to
  // read; -1 to be closed after.
  std::function<int(PseudoTerminal&, int& owned)> open;
  long read;  // what readSome() gives
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class InputEnds : public testing::TestWithParam<EndCase> {};

TEST_P(InputEnds, AHangUpIsAFaultTheOthersTheEnd) {
  PseudoTerminal terminal;
  int owned = -1;
  const int fd = GetParam().open(terminal, owned);
  char buffer[16];
  EXPECT_EQ(platform::Input(fd).readSome(buffer, sizeof buffer), GetParam().read);
  if (owned >= 0) ::close(owned);
}

INSTANTIATE_TEST_SUITE_P(Ends, InputEnds,
                         testing::Values(EndCase{"a terminal hung up",
                                                 [](PseudoTerminal& t, int&) {
                                                   t.closeMaster();
                                                   return t.slave();
                                                 },
                                                 -1},
                                         EndCase{"Ctrl-D at a terminal",
                                                 [](PseudoTerminal& t, int&) {
                                                   EXPECT_EQ(::write(t.master(), "\x04", 1), 1);
                                                   return t.slave();
                                                 },
                                                 0},
                                         EndCase{"/dev/null",
                                                 [](PseudoTerminal&, int& owned) {
                                                   owned = ::open("/dev/null", O_RDONLY);
                                                   return owned;
                                                 },
                                                 0},
                                         EndCase{"a pipe whose writer has gone",
                                                 [](PseudoTerminal&, int& owned) {
                                                   int ends[2];
                                                   EXPECT_EQ(::pipe(ends), 0);
                                                   ::close(ends[1]);
                                                   owned = ends[0];
                                                   return owned;
                                                 },
                                                 0}));

}  // namespace
