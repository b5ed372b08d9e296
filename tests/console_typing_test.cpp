// What a console's reads come to, a table of whole runs of reads: the text
// handed on and whether the input has ended.
#include "io/console_typing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TypingCase {
  const char* name;
  std::vector<std::u16string> reads;
  std::string typed;
  bool ended;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class ConsoleTypingTable : public testing::TestWithParam<TypingCase> {};

TEST_P(ConsoleTypingTable, TakesTextUntilCtrlZAtALineStart) {
  io::ConsoleTyping typing;
  std::string typed;
  for (const std::u16string& read : GetParam().reads) typing.take(read, typed);
  EXPECT_EQ(typed, GetParam().typed);
  EXPECT_EQ(typing.ended(), GetParam().ended);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleTypingTable,
    testing::Values(
        TypingCase{"lines", {u"3 5142\r\n", u"Jos\u00E9\r\n"}, "3 5142\r\nJos\xC3\xA9\r\n", false},
        TypingCase{"ctrl-z at the start", {u"\x1A\r\n"}, "", true},
        TypingCase{"ctrl-z at the start of a later line", {u"0\r\n", u"\x1A\r\n"}, "0\r\n", true},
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

}  // namespace
