// What a console's reads come to, a table of whole runs of reads: the text
// handed on and whether the input has ended. The console here is a list of
// reads that fails once it has none left, so a reader that asks for more
// than the run gave shows as a fault.
#include "platform/console_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::vector<std::u16string> reads) : reads_(std::move(reads)) {}

  bool operator()(std::u16string& read) {
    if (asked_ == reads_.size()) return false;
    read = reads_[asked_++];
    return true;
  }
  std::size_t asked() const { return asked_; }

 private:
  std::vector<std::u16string> reads_;
  std::size_t asked_ = 0;
};

// Everything `typing` gives, a few bytes at a time, until the input ends
// (0) or the console has no more reads (-1).
long giveAll(platform::ConsoleTyping& typing, ScriptedConsole& console, std::string& typed) {
  char piece[4];
  for (;;) {
    const long got = typing.give(piece, sizeof piece, console);
    if (got <= 0) return got;
    typed.append(piece, static_cast<std::size_t>(got));
  }
}

struct TypingCase {
  const char* name;
  std::vector<std::u16string> reads;
  std::string typed;
  bool ended;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class ConsoleTypingTable : public testing::TestWithParam<TypingCase> {};

TEST_P(ConsoleTypingTable, TakesTextUntilCtrlZ) {
  platform::ConsoleTyping typing;
  ScriptedConsole console(GetParam().reads);
  std::string typed;
  EXPECT_EQ(giveAll(typing, console, typed), GetParam().ended ? 0 : -1);
  EXPECT_EQ(typed, GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleTypingTable,
    testing::Values(
        TypingCase{"lines", {u"3 5142\r\n", u"Jos\u00E9\r\n"}, "3 5142\r\nJos\xC3\xA9\r\n", false},
        TypingCase{"ctrl-z at the start", {u"\x1A\r\n"}, "", true},
        TypingCase{"ctrl-z at the start of a later line", {u"0\r\n", u"\x1A\r\n"}, "0\r\n", true},
        // What follows it on its line goes with it.
        TypingCase{"ctrl-z at the start, then more",
                   {u"0\r\n",
                    u"\x1A"
                    u"5142\r\n"},
                   "0\r\n",
                   true},
        TypingCase{"ctrl-z inside a line",
                   {u"a\x1A"
                    u"b\r\n"},
                   "a\x1A"
                   "b\r\n",
                   false},
        TypingCase{"ctrl-z at the end of a line", {u"a\x1A\r\n"}, "a\x1A\r\n", false},
        // A line longer than one read goes on in the next: not a line start.
        TypingCase{"ctrl-z where a long line goes on", {u"abc", u"\x1A\r\n"}, "abc\x1A\r\n", false},
        TypingCase{"a read of nothing", {u"ab\r\n", u""}, "ab\r\n", true},
        TypingCase{"nothing after the end", {u"\x1A\r\n", u"more\r\n"}, "", true},
        TypingCase{"a surrogate pair split between reads",
                   {u"\xD83D", u"\xDE42\r\n"},
                   "\xF0\x9F\x99\x82\r\n",
                   false},
        TypingCase{"a high surrogate the end cuts off", {u"\xD83D", u""}, "\xEF\xBF\xBD", true}));

TEST(ConsoleTyping, NoReadOnceTheInputHasEnded) {
  platform::ConsoleTyping typing;
  ScriptedConsole console({u"0\r\n", u"\x1A\r\n", u"never read\r\n"});
  std::string typed;
  EXPECT_EQ(giveAll(typing, console, typed), 0);
  EXPECT_EQ(typed, "0\r\n");
  EXPECT_EQ(console.asked(), 2U);
  char piece[4];
  EXPECT_EQ(typing.give(piece, sizeof piece, console), 0);
  EXPECT_EQ(console.asked(), 2U);
}

}  // namespace
