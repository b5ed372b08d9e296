// What the editing keys do to a line: a table of keys typed from an empty
// line and the line and cursor they leave, in several scripts; then the cut
// buffer and the history, whose state lasts from key to key.
#include "editor/edited_line.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/brief.h"

namespace {

// One key a letter: text in quotes is typed, the rest is a key.
//   < > left, right   ^ $ home, end   { } a word left, right
//   B D erase before, under
std::string typedOut(editor::EditedLine& line, const std::string& keys) {
  bool quoted = false;
  std::string text;
  auto flush = [&] {
    line.insert(text);
    text.clear();
  };
  for (const char key : keys) {
    if (key == '\'') {
      flush();
      quoted = !quoted;
      continue;
    }
    if (quoted) {
      text += key;
      continue;
    }
    switch (key) {
      case '<':
        line.left();
        break;
      case '>':
        line.right();
        break;
      case '^':
        line.home();
        break;
      case '$':
        line.end();
        break;
      case '{':
        line.wordLeft();
        break;
      case '}':
        line.wordRight();
        break;
      case 'B':
        line.eraseBefore();
        break;
      case 'D':
        line.eraseUnder();
        break;
      default:
        ADD_FAILURE() << "no key " << key;
    }
  }
  flush();
  return line.text().substr(0, line.cursor()) + "|" + line.text().substr(line.cursor());
}

struct KeysCase {
  std::string keys;
  std::string wanted;  // the line, '|' where the cursor is
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << brief(c.keys); }

class KeysTable : public testing::TestWithParam<KeysCase> {};

TEST_P(KeysTable, LeaveTheLine) {
  editor::EditedLine line;
  EXPECT_EQ(typedOut(line, GetParam().keys), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeysTable,
    testing::Values(
        // A decomposed accent is one character to every key: at the end, at
        // the start and in the middle.
        KeysCase{"'xe\u0301'<'a'", "xa|e\u0301"}, KeysCase{"'e\u0301x'^>'a'", "e\u0301a|x"},
        KeysCase{"'xe\u0301y'<B", "x|y"}, KeysCase{"'xe\u0301y'^>D", "x|y"},
        KeysCase{"'e\u0301'^D", "|"}, KeysCase{"'e\u0301'B", "|"},
        // The same for Hindi, Thai and Arabic with their marks.
        KeysCase{"'प्रियंका'<<'X'", "प्रिX|यंका"}, KeysCase{"'प्रियंका'^>D", "प्|यंका"},
        KeysCase{"'สมศรี'B'ย'", "สมศย|"}, KeysCase{"'สมศรี'^'X'", "X|สมศรี"},
        KeysCase{"'مُحَمَّد'<<D", "مُحَ|د"}, KeysCase{"'مُحَمَّد'^>>B", "مُ|مَّد"},
        // A mark typed after a letter joins it; typed at the start it stands
        // alone.
        KeysCase{"'e'<'x'>'\u0301'<'y'", "xy|e\u0301"}, KeysCase{"'\u0301a'^>'b'", "\u0301b|a"},
        // A second regional indicator joins the first, and the cursor goes
        // past the flag it makes.
        KeysCase{"'🇫'^'🇩'", "🇩🇫|"}, KeysCase{"'🇷'^'🇫'>'x'", "🇫🇷x|"},
        // What is left on either side of an erase may join (two regional
        // indicators, a letter and a mark): the cursor stands before what
        // they make, never inside it.
        KeysCase{"'🇩x🇫'<B", "|🇩🇫"}, KeysCase{"'🇩x🇫'^>D", "|🇩🇫"},
        KeysCase{"'ae\t\u0301'<B", "a|e\u0301"},
        // Wide characters and an emoji sequence.
        KeysCase{"'李🙂x'<<D", "李|x"},
        KeysCase{"'a👨‍👩‍👧b'<<'c'", "ac|👨‍👩‍👧b"},
        // Words: letters, marks and digits of any script; the rest between.
        KeysCase{"'Ann Lee-5'{{", "Ann |Lee-5"}, KeysCase{"'Ann Lee-5'^}}", "Ann Lee|-5"},
        KeysCase{"'José Müller'{{>", "J|osé Müller"}, KeysCase{"'李 प्रियंका'{", "李 |प्रियंका"},
        // At the ends nothing moves or goes.
        KeysCase{"'ab'<<<B", "|ab"}, KeysCase{"'ab'>D", "ab|"}, KeysCase{"{}", "|"},
        // Bytes that begin no character stay as typed, one key each.
        KeysCase{"'Jos\xe9\x80'<'x'", "Jos\xe9x|\x80"}));

TEST(CutBuffer, HoldsWhatWasCutNotWhatWasErased) {
  editor::EditedLine line;
  line.insert("3 5142");
  line.left();
  line.cutToEnd();  // "2"
  EXPECT_EQ(line.text(), "3 514");
  line.eraseBefore();
  line.home();
  line.eraseUnder();
  line.putBack();
  EXPECT_EQ(line.text(), "2 51");
  line.end();
  line.cutWordBefore();
  EXPECT_EQ(line.text(), "2 ");
  line.home();
  line.cutWordAfter();
  EXPECT_EQ(line.text(), " ");
  line.putBack();
  line.putBack();
  EXPECT_EQ(line.text(), "22 ");
  line.cutAll();
  EXPECT_EQ(line.text(), "");
  line.putBack();
  EXPECT_EQ(line.text(), "22 ");
  EXPECT_EQ(line.cursor(), 3U);
}

TEST(CutBuffer, ACutOfNothingKeepsWhatWasCutBefore) {
  editor::EditedLine line;
  line.insert("3 5142");
  line.cutWordBefore();
  line.cutToEnd();
  line.cutWordAfter();
  line.home();
  line.cutWordBefore();
  line.end();
  line.putBack();
  EXPECT_EQ(line.text(), "3 5142");
  line.cutAll();
  line.cutAll();
  line.putBack();
  EXPECT_EQ(line.text(), "3 5142");
}

TEST(History, EarlierAndLaterKeepTheLineBeingTyped) {
  editor::EditedLine line;
  for (const char* typed : {"1", "   ", "3 5142", ""}) {
    line.insert(typed);
    line.take();
  }
  line.insert("ab");
  // Later on the line being typed leaves it as it is.
  line.later();
  EXPECT_EQ(line.text(), "ab");
  line.earlier();
  EXPECT_EQ(line.text(), "3 5142");
  line.earlier();
  EXPECT_EQ(line.text(), "1");
  // Lines of white space are not remembered: there is nothing earlier.
  line.earlier();
  EXPECT_EQ(line.text(), "1");
  EXPECT_EQ(line.cursor(), 1U);
  line.later();
  line.later();
  EXPECT_EQ(line.text(), "ab");
  EXPECT_EQ(line.take(), "ab");
  line.earlier();
  EXPECT_EQ(line.text(), "ab");
}

TEST(History, KeepsTheLatestLinesOnly) {
  editor::EditedLine line;
  for (std::size_t i = 0; i <= editor::EditedLine::kRemembered; ++i) {
    line.insert(std::to_string(i));
    line.take();
  }
  for (std::size_t i = 0; i < editor::EditedLine::kRemembered + 5; ++i) line.earlier();
  EXPECT_EQ(line.text(), "1");
}

TEST(Capacity, WhatWouldGoPastItIsNotTaken) {
  // The manual page promises 64 KiB: the number is the promise's, not the
  // header's.
  constexpr std::size_t kPromised = 65536;
  editor::EditedLine line;
  EXPECT_TRUE(line.insert(std::string(kPromised - 1, 'a')));
  EXPECT_FALSE(line.insert("bc"));
  EXPECT_TRUE(line.insert("d"));
  EXPECT_EQ(line.text().size(), kPromised);
  EXPECT_EQ(line.text().back(), 'd');
  EXPECT_TRUE(line.putBack());
  line.cutWordBefore();
  line.insert("e");
  EXPECT_FALSE(line.putBack());
  EXPECT_EQ(line.text().size(), 1U);
}

}  // namespace
