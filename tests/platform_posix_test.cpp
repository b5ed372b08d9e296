// Where a POSIX console's input ends: a terminal that has hung up is a
// fault, where Ctrl-D at a terminal, /dev/null and a pipe whose writer has
// gone are the end of input. And the register's memory advised onto huge
// pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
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

// The flags the kernel keeps of the mapping that holds `address`, as
// /proc/self/smaps has them ("hg": advised onto huge pages; "nh": kept off).
std::string mappingFlags(const void* address) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t first = 0;
    std::uintptr_t end = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> first >> dash >> end && dash == '-') {
      inside = first <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

TEST(HugePages, AdvisedMemoryIsMarkedForThem) {
#ifdef STUDENT_REGISTER_EMULATED
  GTEST_SKIP() << "an emulator does not hand madvise on to the kernel";
#endif
  if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  void* mapped =
      ::mmap(nullptr, 2 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* block = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(mapped) + kHuge - 1) /
                                        kHuge * kHuge);
  platform::preferHugePages(block, kHuge);
  const std::string flags = mappingFlags(block);
  ::munmap(mapped, 2 * kHuge);
  EXPECT_NE(flags.find(" hg "), std::string::npos) << flags;
  EXPECT_EQ(flags.find(" nh "), std::string::npos) << flags;
}

}  // namespace
