#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/brief.h"

namespace {

struct DecodeCase {
  std::string bytes;
  int length;
  char32_t character;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << brief(c.bytes); }

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, TakesOneCharacterOrSaysWhyNot) {
  const platform::utf8::Decoded decoded = platform::utf8::decode(GetParam().bytes);
  EXPECT_EQ(decoded.length, GetParam().length);
  if (decoded.length > 0) {
    EXPECT_EQ(decoded.character, GetParam().character);
    // Written again, the character is the bytes it was read from.
    std::string again;
    platform::utf8::append(decoded.character, again);
    EXPECT_EQ(again, GetParam().bytes.substr(0, static_cast<std::size_t>(decoded.length)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(
        // Whole characters of each length, at the ends of their ranges; what
        // follows is not taken.
        DecodeCase{"A9", 1, U'A'}, DecodeCase{"\x7F", 1, 0x7F}, DecodeCase{"\xC2\x80", 2, 0x80},
        DecodeCase{"\xC3\xA9z", 2, U'\u00E9'}, DecodeCase{"\xDF\xBF", 2, 0x7FF},
        DecodeCase{"\xE0\xA0\x80", 3, 0x800}, DecodeCase{"\xE6\x9D\x8E", 3, U'\u674E'},
        DecodeCase{"\xED\x9F\xBF", 3, 0xD7FF}, DecodeCase{"\xEE\x80\x80", 3, 0xE000},
        DecodeCase{"\xEF\xBF\xBF", 3, 0xFFFF}, DecodeCase{"\xF0\x90\x80\x80", 4, 0x10000},
        DecodeCase{"\xF0\x9F\x99\x82", 4, U'\U0001F642'},
        DecodeCase{"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        // The start of a character that may still be completed.
        DecodeCase{"", 0, 0}, DecodeCase{"\xC3", 0, 0}, DecodeCase{"\xE6\x9D", 0, 0},
        DecodeCase{"\xF0\x9F\x99", 0, 0},
        // No character: a continuation or a byte that never leads, an
        // over-long form, a surrogate, past U+10FFFF, a lead cut short.
        DecodeCase{"\x80", -1, 0}, DecodeCase{"\xBF", -1, 0}, DecodeCase{"\xC0\x80", -1, 0},
        DecodeCase{"\xC1\xBF", -1, 0}, DecodeCase{"\xF5\x80\x80\x80", -1, 0},
        DecodeCase{"\xFF", -1, 0}, DecodeCase{"\xE0\x9F\xBF", -1, 0},
        DecodeCase{"\xED\xA0\x80", -1, 0}, DecodeCase{"\xF0\x8F\xBF\xBF", -1, 0},
        DecodeCase{"\xF4\x90\x80\x80", -1, 0}, DecodeCase{"\xC3 ", -1, 0},
        DecodeCase{"\xE6\x9D\n", -1, 0}, DecodeCase{"\xF0\x9F\x99z", -1, 0},
        // A byte that leads a character of its own ends the one before,
        // wherever it comes: second, third or fourth.
        DecodeCase{"\xC3\xC3\xA9", -1, 0}, DecodeCase{"\xE6\x9D\xC3\xA9", -1, 0},
        DecodeCase{"\xE6\x9D\xE6\x9D\x8E", -1, 0}, DecodeCase{"\xF0\x9F\x99\xC3\xA9", -1, 0},
        DecodeCase{"\xF0\x9F\xF0\x9F\x99\x82", -1, 0}, DecodeCase{"\xF0\x9F\x99\xFF", -1, 0}));

// UTF-16 as a console reads it, in pieces: each case is the reads in turn
// and the UTF-8 they give.
struct FromUtf16Case {
  const char* name;
  std::vector<std::u16string> reads;
  std::string utf8;
};

void PrintTo(const FromUtf16Case& c, std::ostream* os) { *os << c.name; }

class Utf16ToUtf8 : public testing::TestWithParam<FromUtf16Case> {};

TEST_P(Utf16ToUtf8, ReplacesLoneSurrogates) {
  platform::utf8::FromUtf16 converter;
  std::string out;
  for (const std::u16string& read : GetParam().reads) converter.feed(read, out);
  converter.finish(out);
  EXPECT_EQ(out, GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8,
    testing::Values(
        FromUtf16Case{"ascii and line end", {u"Ann\r\n"}, "Ann\r\n"},
        FromUtf16Case{"accents and CJK", {u"Jos\u00E9 \u674E"}, "Jos\xC3\xA9 \xE6\x9D\x8E"},
        FromUtf16Case{"surrogate pair", {u"\U0001F642!"}, "\xF0\x9F\x99\x82!"},
        FromUtf16Case{"pair split across reads",
                      {u"a\xD83D",
                       u"\xDE42"
                       u"b"},
                      "a\xF0\x9F\x99\x82"
                      "b"},
        FromUtf16Case{"lone high surrogate",
                      {u"a\xD83D"
                       u"b"},
                      "a\xEF\xBF\xBD"
                      "b"},
        FromUtf16Case{"lone high surrogate at the end", {u"a\xD83D"}, "a\xEF\xBF\xBD"},
        FromUtf16Case{
            "two high surrogates", {u"\xD83D\xD83D\xDE42"}, "\xEF\xBF\xBD\xF0\x9F\x99\x82"},
        FromUtf16Case{"lone low surrogate",
                      {u"a",
                       u"\xDE42"
                       u"b"},
                      "a\xEF\xBF\xBD"
                      "b"},
        // The surrogates' first and last units, whole and split between reads,
        // and the units just outside them.
        FromUtf16Case{"the first of a pair", {u"\xD800\xDC00"}, "\xF0\x90\x80\x80"},
        FromUtf16Case{"the last of all", {u"\xDBFF\xDFFF"}, "\xF4\x8F\xBF\xBF"},
        FromUtf16Case{"the first of a pair split", {u"\xD800", u"\xDC00"}, "\xF0\x90\x80\x80"},
        FromUtf16Case{"the last of all split", {u"\xDBFF", u"\xDFFF"}, "\xF4\x8F\xBF\xBF"},
        FromUtf16Case{"beside the surrogates", {u"\xD7FF\xE000"}, "\xED\x9F\xBF\xEE\x80\x80"},
        FromUtf16Case{"nothing read", {u"", u""}, ""}));

// UTF-8 as a console is shown it, in texts: each case is the texts in turn
// and the UTF-16 they give.
struct ToUtf16Case {
  const char* name;
  std::vector<std::string> texts;
  std::u16string utf16;
};

void PrintTo(const ToUtf16Case& c, std::ostream* os) { *os << c.name; }

class Utf8ToUtf16 : public testing::TestWithParam<ToUtf16Case> {};

TEST_P(Utf8ToUtf16, JoinsSplitCharacters) {
  platform::utf8::ToUtf16 converter;
  std::u16string out;
  for (const std::string& text : GetParam().texts) converter.feed(text, out);
  EXPECT_EQ(out, GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16,
    testing::Values(
        ToUtf16Case{"ascii", {"Ann\n"}, u"Ann\n"},
        // One unit up to U+FFFF; a surrogate pair from U+10000 to U+10FFFF.
        ToUtf16Case{"the last of one unit", {"\xEF\xBF\xBF"}, std::u16string(1, u'\xFFFF')},
        ToUtf16Case{"the first of a pair", {"\xF0\x90\x80\x80"}, u"\xD800\xDC00"},
        ToUtf16Case{"an emoji", {"\xF0\x9F\x99\x82"}, u"\xD83D\xDE42"},
        ToUtf16Case{"the last of all", {"\xF4\x8F\xBF\xBF"}, u"\xDBFF\xDFFF"},
        ToUtf16Case{"the first of a pair split", {"\xF0\x90", "\x80\x80"}, u"\xD800\xDC00"},
        ToUtf16Case{"the last of all split", {"\xF4\x8F\xBF", "\xBF"}, u"\xDBFF\xDFFF"},
        ToUtf16Case{"characters split between texts",
                    {"Jos\xC3", "\xA9 \xF0\x9F", "\x99\x82\n"},
                    u"Jos\u00E9 \U0001F642\n"},
        ToUtf16Case{"stray bytes", {"\xFF|\xC3 |\x9B"}, u"\xFFFD|\xFFFD |\xFFFD"}));

}  // namespace
