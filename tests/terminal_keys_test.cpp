// What a sequence after ESC comes to, a table of the bytes terminals send:
// the key it means, a sequence dropped whole, or no sequence at all.
#include "editor/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/brief.h"

namespace {

using Fed = editor::EscapeSequence::Fed;
using editor::EditKey;

struct SequenceCase {
  std::string after;  // the bytes after ESC; all but the last go on the sequence
  Fed last;           // what the last byte does
  EditKey key;        // for kKey
  std::string typed;  // for kNotASequence: what stands as typed before the last byte;
                      // for EditKey::kTyped: the character typed
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << brief("\x1b" + c.after); }

SequenceCase key(std::string after, EditKey key) { return {std::move(after), Fed::kKey, key, ""}; }
SequenceCase dropped(std::string after) { return key(std::move(after), EditKey::kNone); }
SequenceCase typedKey(std::string after, char typed) {
  return {std::move(after), Fed::kKey, EditKey::kTyped, std::string(1, typed)};
}
SequenceCase none(std::string after, std::string typed) {
  return {std::move(after), Fed::kNotASequence, EditKey::kNone, std::move(typed)};
}

class EscapeSequenceTable : public testing::TestWithParam<SequenceCase> {};

void feedAll(editor::EscapeSequence& sequence, std::string_view after) {
  sequence.start();
  for (const char byte : after) sequence.feed(static_cast<unsigned char>(byte));
}

TEST_P(EscapeSequenceTable, MeansOneKeyOrNothing) {
  const SequenceCase& row = GetParam();
  // A reader that has already read a sequence past its bound with an
  // intermediate byte in it, and a key: nothing of those may carry over.
  editor::EscapeSequence sequence;
  feedAll(sequence, "[" + std::string(40, '1') + " D");
  feedAll(sequence, "[H");
  ASSERT_EQ(sequence.key(), EditKey::kHome);
  sequence.start();
  for (std::size_t i = 0; i + 1 < row.after.size(); ++i) {
    ASSERT_EQ(sequence.feed(static_cast<unsigned char>(row.after[i])), Fed::kMore) << i;
  }
  ASSERT_EQ(sequence.feed(static_cast<unsigned char>(row.after.back())), row.last);
  EXPECT_FALSE(sequence.active());
  if (row.last == Fed::kKey) {
    EXPECT_EQ(sequence.key(), row.key);
    if (row.key == EditKey::kTyped) {
      EXPECT_EQ(std::string(1, sequence.typedCharacter()), row.typed);
    }
  } else {
    EXPECT_EQ(sequence.typed(), row.typed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeSequenceTable,
    testing::Values(
        // Home and End as each terminal and cursor-key mode sends them.
        key("[H", EditKey::kHome), key("OH", EditKey::kHome), key("[1~", EditKey::kHome),
        key("[7~", EditKey::kHome), key("[F", EditKey::kEnd), key("OF", EditKey::kEnd),
        key("[4~", EditKey::kEnd), key("[8~", EditKey::kEnd), key("[3~", EditKey::kDelete),
        key("[A", EditKey::kUp), key("OB", EditKey::kDown), key("[C", EditKey::kRight),
        key("OD", EditKey::kLeft),
        // A word either way: Ctrl and Alt with an arrow, rxvt's forms, an older
        // terminal's modifier alone.
        key("[1;5D", EditKey::kWordLeft), key("[1;5C", EditKey::kWordRight),
        key("[1;3D", EditKey::kWordLeft), key("[1;3C", EditKey::kWordRight),
        key("Od", EditKey::kWordLeft), key("Oc", EditKey::kWordRight),
        key("\x1b[D", EditKey::kWordLeft), key("\x1bOC", EditKey::kWordRight),
        key("[5D", EditKey::kWordLeft), key("O5C", EditKey::kWordRight),
        // Keys that mean nothing to a line, with modifiers or without.
        dropped("[2~"), dropped("[5~"), dropped("[6~"), dropped("OP"), dropped("[11~"),
        dropped("[15~"), dropped("[24~"), dropped("[15;2~"), dropped("[1;5P"), dropped("[1;2A"),
        dropped("[1;2D"), dropped("[1;6D"), dropped("[3;5~"), dropped("[1;5H"), dropped("[a"),
        dropped("Oa"), dropped("[Z"), dropped("[[A"), dropped("[[E"), dropped("[200~"),
        dropped("\x1b[H"), dropped("\x1b[1;5D"), dropped("[?2;1$y"), dropped("[1["), dropped("Oz"),
        dropped("O~"),
        // st's Delete, and Meta with an arrow as iTerm2 sends Option with it.
        key("[P", EditKey::kDelete), key("[1;9D", EditKey::kWordLeft),
        key("[1;9C", EditKey::kWordRight), dropped("[1;9A"), dropped("[2P"),
        // rxvt's keys with Shift, whole at their '$'.
        dropped("[7$"), dropped("[8$"), dropped("[3$"), dropped("[11$"), dropped("[2$"),
        // Mouse reports: X10's three bytes of 0x20 or more, a space and a
        // byte past ASCII among them; SGR's. A control character among the
        // three is a key after st's Ctrl-Delete, which means nothing.
        dropped("[M !!"), dropped("[M \xff\x80"), dropped("[<0;12;5M"), dropped("[<0;12;5m"),
        none("[M#\x1b", ""), none("[M\r", ""),
        // Strings a terminal answers with, to ST or BEL, bytes past ASCII and
        // ESC [ inside them; bracketed paste's marks.
        dropped("]11;rgb:ffff/ffff/ffff\x1b\\"), dropped("]0;title\x07"), dropped("P1$r0m\x1b\\"),
        dropped("_Gi=1;OK\x1b\\"), dropped("^note\x07"), dropped("Xé[1;5D\x07"),
        dropped("]" + std::string(100, 'x') + "\x07"), dropped("[200~"), dropped("[201~"),
        // However long, one sequence to its final byte.
        dropped("[" + std::string(40, '1') + "D"),
        // The application keypad types its characters.
        typedKey("Oj", '*'), typedKey("Ok", '+'), typedKey("Ol", ','), typedKey("Om", '-'),
        typedKey("On", '.'), typedKey("Oo", '/'), typedKey("Op", '0'), typedKey("Oq", '1'),
        typedKey("Or", '2'), typedKey("Os", '3'), typedKey("Ot", '4'), typedKey("Ou", '5'),
        typedKey("Ov", '6'), typedKey("Ow", '7'), typedKey("Ox", '8'), typedKey("Oy", '9'),
        typedKey("OM", '\r'), typedKey("OX", '='),
        // ESC before a key that begins no sequence: Alt with it, both typed;
        // after two, the key alone.
        none("b", "\x1b"), none("\x7f", "\x1b"), none("\xC3", "\x1b"), none("\x1bx", ""),
        none("\x1b\x1b", ""), none("\x1b]", ""),
        // A sequence cut short by a byte that cannot go on it is dropped.
        none("[1\x03", ""), none("[1;\x7f", ""), none("[ 1", ""), none("O\x1b", ""),
        none("[\xC3", ""), none("[[\n", ""),
        // A control character inside a string ends it unfinished, and so
        // does ESC before anything but '\\', which begins a sequence anew.
        none("]11;rgb\r", ""), none("Pabc\x7f", ""),
        none("_x\x1b"
             "b",
             "\x1b")));

// The ESC that ends a string unfinished begins the key after it.
TEST(EscapeSequence, AStringCutShortByAKey) {
  editor::EscapeSequence sequence;
  feedAll(sequence, "]11;rgb:0\x1b[");
  EXPECT_TRUE(sequence.active());
  EXPECT_EQ(sequence.feed('D'), Fed::kKey);
  EXPECT_EQ(sequence.key(), EditKey::kLeft);
}

// Where a read ends: what a terminal sends whole and came cut off there was
// typed by a person and means nothing; what a terminal may send in pieces
// goes on.
struct ReadEndCase {
  std::string after;  // the bytes after ESC in the read
  bool goesOn;        // whether the sequence is still begun
};

void PrintTo(const ReadEndCase& c, std::ostream* os) { *os << brief("\x1b" + c.after); }

class ReadEndTable : public testing::TestWithParam<ReadEndCase> {};

TEST_P(ReadEndTable, EndsWhatATerminalSendsWhole) {
  editor::EscapeSequence sequence;
  feedAll(sequence, GetParam().after);
  sequence.readEnded();
  EXPECT_EQ(sequence.active(), GetParam().goesOn);
  if (!GetParam().goesOn) {
    EXPECT_EQ(sequence.feed('x'), Fed::kNotASequence);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadEndTable,
                         testing::Values(
                             // Alt-], Alt-P, Alt-_, Alt-^, Alt-Shift-X; st's Ctrl-Delete, alone
                             // and with one or two bytes that could have begun a report.
                             ReadEndCase{"]", false}, ReadEndCase{"P", false},
                             ReadEndCase{"_", false}, ReadEndCase{"^", false},
                             ReadEndCase{"X", false}, ReadEndCase{"[M", false},
                             ReadEndCase{"[M !", false},
                             // A string under way, and a key or an ESC that may be Alt's.
                             ReadEndCase{"]11;rgb:ff", true}, ReadEndCase{"P1$r", true},
                             ReadEndCase{"]0;t\x1b", true}, ReadEndCase{"", true},
                             ReadEndCase{"[1;5", true}, ReadEndCase{"\x1b", true},
                             ReadEndCase{"O", true}));

TEST(EscapeSequence, NothingGoesOnASequenceNotBegun) {
  editor::EscapeSequence sequence;
  EXPECT_FALSE(sequence.active());
  EXPECT_EQ(sequence.feed('['), Fed::kNotASequence);
  EXPECT_EQ(sequence.typed(), "");
}

}  // namespace
