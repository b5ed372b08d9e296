#include "io/console_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf8.h"
#include "tests/brief.h"
#include "tests/console_capture.h"

namespace {

using namespace std::string_literals;

enum class Outcome { kValue, kFailed, kEnded };

Outcome outcome() {
  if (!std::cin.fail()) return Outcome::kValue;
  return std::cin.eof() ? Outcome::kEnded : Outcome::kFailed;
}

// One entry read from `input`: what it gives and what it leaves unread.
template <typename Value>
struct EntryCase {
  std::string input;
  Outcome expected;
  Value value;
  std::string unread;
};

template <typename Value>
void PrintTo(const EntryCase<Value>& c, std::ostream* os) {
  *os << brief(c.input);
}

template <typename Value, typename Read>
void expectEntry(const EntryCase<Value>& c, Read read) {
  ConsoleCapture console(c.input);
  Value value{};
  const bool delivered = read(value);
  EXPECT_EQ(delivered, c.expected == Outcome::kValue);
  EXPECT_EQ(outcome(), c.expected);
  if (delivered) {
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(console.unread(), c.unread);
}

using NumberCase = EntryCase<std::int32_t>;
using WordCase = EntryCase<std::string>;

class NumberEntry : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberEntry, ReadsOneItemAndLeavesTheRest) {
  expectEntry(GetParam(), [](std::int32_t& value) { return io::readNumber(value); });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberEntry,
    testing::Values(
        NumberCase{" \t\n 42 rest", Outcome::kValue, 42, " rest"},
        NumberCase{"+7x", Outcome::kValue, 7, "x"},
        NumberCase{"0005551234\n", Outcome::kValue, 5551234, "\n"},
        NumberCase{"-0", Outcome::kValue, 0, ""},
        NumberCase{"-2147483648\n", Outcome::kValue, INT32_MIN, "\n"},
        NumberCase{"2147483647", Outcome::kValue, INT32_MAX, ""},
        NumberCase{"2147483648\n", Outcome::kFailed, 0, "\n"},
        NumberCase{"-2147483649 5", Outcome::kFailed, 0, " 5"},
        NumberCase{"21474836480\n", Outcome::kFailed, 0, "\n"},
        NumberCase{"-21474836480\n", Outcome::kFailed, 0, "\n"},
        NumberCase{"+21474836470 1", Outcome::kFailed, 0, " 1"},
        NumberCase{"123456789012345678901234567890 x", Outcome::kFailed, 0, " x"},
        NumberCase{"abc", Outcome::kFailed, 0, "abc"}, NumberCase{"- 5", Outcome::kFailed, 0, " 5"},
        NumberCase{"\0"s + "7", Outcome::kFailed, 0, "\0"s + "7"},
        NumberCase{"-", Outcome::kEnded, 0, ""}, NumberCase{"99999999999", Outcome::kEnded, 0, ""},
        NumberCase{"", Outcome::kEnded, 0, ""}, NumberCase{" \n\t\r\v\f", Outcome::kEnded, 0, ""}));

class WordEntry : public testing::TestWithParam<WordCase> {};

TEST_P(WordEntry, ReadsOneWordIntoTheBuffer) {
  expectEntry(GetParam(), [](std::string& value) {
    io::NameBuffer word;
    if (!io::readWord(word)) return false;
    value = word;
    return true;
  });
}

const std::string kEAcute = "\xC3\xA9";        // two bytes
const std::string kEuro = "\xE2\x82\xAC";      // three bytes
const std::string kFace = "\xF0\x9F\x98\x80";  // four bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, WordEntry,
    testing::Values(
        WordCase{"  Odwin Hollerd", Outcome::kValue, "Odwin", " Hollerd"},
        WordCase{"\n\nTam\tQuennford", Outcome::kValue, "Tam", "\tQuennford"},
        WordCase{"last", Outcome::kValue, "last", ""},
        WordCase{"Ann\0Lee"s, Outcome::kValue, "Ann", "\0Lee"s},
        WordCase{std::string(99, 'a') + " next", Outcome::kValue, std::string(99, 'a'), " next"},
        WordCase{std::string(150, 'a') + " next", Outcome::kValue, std::string(99, 'a'), " next"},
        // A cut through a multi-byte character drops the whole character.
        WordCase{std::string(98, 'a') + kEAcute + "zz ", Outcome::kValue, std::string(98, 'a'),
                 " "},
        WordCase{std::string(97, 'a') + kEAcute + "zz ", Outcome::kValue,
                 std::string(97, 'a') + kEAcute, " "},
        WordCase{std::string(97, 'a') + kEuro + " ", Outcome::kValue, std::string(97, 'a'), " "},
        WordCase{std::string(98, 'a') + kEuro + " ", Outcome::kValue, std::string(98, 'a'), " "},
        WordCase{std::string(96, 'a') + kEuro + "b ", Outcome::kValue, std::string(96, 'a') + kEuro,
                 " "},
        WordCase{std::string(96, 'a') + kFace + " ", Outcome::kValue, std::string(96, 'a'), " "},
        // Bytes that are not UTF-8 are cut where the limit falls.
        WordCase{std::string(120, '\x80') + " ", Outcome::kValue, std::string(99, '\x80'), " "},
        WordCase{"\0Lee"s, Outcome::kFailed, "", "\0Lee"s}, WordCase{"", Outcome::kEnded, "", ""},
        WordCase{"   \n", Outcome::kEnded, "", ""}));

// Whether `text` is well-formed UTF-8 throughout.
bool isUtf8(const std::string& text) {
  for (std::string_view rest = text; !rest.empty();) {
    const int length = platform::utf8::decode(rest).length;
    if (length <= 0) return false;
    rest.remove_prefix(static_cast<std::size_t>(length));
  }
  return true;
}

// A name of 99 bytes or more that ends in `character`, of which the first
// `fitting` bytes fall within the 99 kept.
struct LongNameCase {
  std::string character;
  std::size_t fitting;
};

void PrintTo(const LongNameCase& c, std::ostream* os) {
  *os << brief(c.character) << ", " << c.fitting << " bytes of it within the cut";
}

// The first and the last character of each class of lead byte, each with the
// cut falling before every one of its bytes and after the last.
std::vector<LongNameCase> longNameCases() {
  const char* const characters[] = {// two bytes: C2 to DF
                                    "\xC2\x80", "\xDF\xBF",
                                    // three: E0, E1 to EC, ED, EE to EF
                                    "\xE0\xA0\x80", "\xE0\xBF\xBF", "\xE1\x80\x80", "\xEC\xBF\xBF",
                                    "\xED\x80\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF",
                                    // four: F0, F1 to F3, F4
                                    "\xF0\x90\x80\x80", "\xF0\xBF\xBF\xBF", "\xF1\x80\x80\x80",
                                    "\xF3\xBF\xBF\xBF", "\xF4\x80\x80\x80", "\xF4\x8F\xBF\xBF"};
  std::vector<LongNameCase> cases;
  for (const std::string character : characters) {
    for (std::size_t fitting = 0; fitting <= character.size(); ++fitting) {
      cases.push_back({character, fitting});
    }
  }
  return cases;
}

class NameOverTheCapacity : public testing::TestWithParam<LongNameCase> {};

TEST_P(NameOverTheCapacity, IsCutToWholeCharacters) {
  const LongNameCase& c = GetParam();
  const std::string before(io::kNameCapacity - 1 - c.fitting, 'a');
  ConsoleCapture console(before + c.character + "z next");
  io::NameBuffer word;
  ASSERT_TRUE(io::readWord(word));
  const bool whole = c.fitting == c.character.size();
  EXPECT_EQ(word, whole ? before + c.character : before);
  EXPECT_TRUE(isUtf8(word));
  EXPECT_EQ(console.unread(), " next");
}

INSTANTIATE_TEST_SUITE_P(EveryLeadByte, NameOverTheCapacity, testing::ValuesIn(longNameCases()));

struct CutCase {
  std::string kept;
  char firstDropped;
  std::size_t length;
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << brief(c.kept) << " then " << brief(std::string(1, c.firstDropped));
}

class CutLength : public testing::TestWithParam<CutCase> {};

TEST_P(CutLength, NeverSplitsAUtf8Character) {
  EXPECT_EQ(io::cutLength(GetParam().kept, GetParam().firstDropped), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutLength,
                         testing::Values(
                             // The cut falls between characters.
                             CutCase{"ab", 'c', 2}, CutCase{"a" + kEAcute, 'c', 3},
                             CutCase{"a" + kEuro, '\xC3', 4},
                             // It falls inside a character, which goes whole.
                             CutCase{"a\xC3", '\xA9', 1}, CutCase{"a\xE2\x82", '\xAC', 1},
                             CutCase{"a\xF0\x9F\x98", '\x80', 1},
                             // A stray continuation byte where the character before is complete,
                             // or is no character at all: nothing more goes.
                             CutCase{"a" + kEAcute, '\x80', 3}, CutCase{"ab\x80", '\x80', 3},
                             CutCase{"a\x80\x80\x80", '\x80', 4}, CutCase{"\x80\x80", '\x80', 2},
                             // A lead byte, or the start of a character, that
                             // nothing continues is stray: the cut falls where the
                             // limit does, after it.
                             CutCase{"a\xC3", 'c', 2}, CutCase{"a\xE2\x82", ' ', 3},
                             CutCase{"a\xF0", '\xC3', 2}));

TEST(ConsoleOutput, TextWaitsAndLinesAndEntriesFlush) {
  ConsoleCapture console("5 6");
  io::writeText("prompt: ");
  EXPECT_EQ(console.flushed(), "");
  io::writeLine("line");
  EXPECT_EQ(console.flushed(), "prompt: line\n");
  io::writeText("ask ");
  io::writeText("again: ");
  EXPECT_EQ(console.flushed(), "prompt: line\n");
  std::int32_t value = 0;
  ASSERT_TRUE(io::readNumber(value));
  EXPECT_EQ(console.flushed(), "prompt: line\nask again: ");
}

TEST(ConsoleInput, EndOfInputStaysEnded) {
  ConsoleCapture console("5");
  std::int32_t value = 0;
  ASSERT_TRUE(io::readNumber(value));
  EXPECT_FALSE(std::cin.fail());
  // More input arriving later must not be read once the end was met.
  std::cin.rdbuf()->sputbackc('5');
  EXPECT_FALSE(io::readNumber(value));
  EXPECT_TRUE(std::cin.eof());
}

TEST(ConsoleInput, DropRestOfLineStopsAfterTheLineFeed) {
  ConsoleCapture console("junk and more\nnext");
  io::dropRestOfLine();
  EXPECT_EQ(console.unread(), "next");
  EXPECT_FALSE(std::cin.eof());
  io::dropRestOfLine();
  EXPECT_TRUE(std::cin.eof());
}

}  // namespace
