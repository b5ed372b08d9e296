// The line editor typed at on a terminal that libvterm draws
// (tests/vterm_terminal.h): after each step the screen shows the prompt and
// the line as the same text printed plain on a clean screen would, the
// cursor where a character typed next would go, and the line taken at Enter
// is the one shown; what the terminal answers, or does not, decides what the
// editor asks and how it draws.
#include "editor/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/brief.h"
#include "tests/line_on_screen.h"
#include "tests/vterm_terminal.h"

namespace {

using Place = VtermTerminal::Place;

constexpr std::string_view kNamePrompt = "Name: ";
constexpr std::string_view kLongPrompt = "Enter Student's First Name: ";
constexpr std::string_view kHomeKey = "\x01";
constexpr std::string_view kEndKey = "\x05";
constexpr std::string_view kLeftKey = "\x1b[D";
constexpr std::string_view kAskedWhere = "\x1b[6n";

// The line `editor` takes, without its line feed; "<end>" at the end of
// input.
std::string lineTaken(editor::LineEditor& editor, std::string_view prompt = kNamePrompt) {
  std::string_view line;
  switch (editor.nextLine(prompt, line)) {
    case editor::LineEditor::Typed::kLine:
      return std::string(line.substr(0, line.size() - 1));
    case editor::LineEditor::Typed::kEnd:
      return "<end>";
    case editor::LineEditor::Typed::kFailed:
      break;
  }
  return "<failed>";
}

// Types `line`, then Left a key at a time to its start; at each step,
// `wrong` (given the cursor's byte in the line) says what is wrong on the
// screen. The line taken at the end.
std::string walkedBack(VtermTerminal& terminal, const std::string& line,
                       const std::function<std::string(const VtermTerminal&, std::size_t)>& wrong) {
  editor::LineEditor editor(terminal);
  terminal.type(line);
  std::size_t cursor = line.size();
  const std::vector<editor::cells::Cluster> clusters = editor::cells::split(line);
  for (std::size_t k = clusters.size(); k-- > 0;) {
    terminal.then([&wrong, cursor](VtermTerminal& t) {
      EXPECT_EQ(wrong(t, cursor), "") << "cursor at byte " << cursor;
      t.type(kLeftKey);
    });
    cursor = clusters[k].begin;
  }
  terminal.then([&wrong](VtermTerminal& t) {
    EXPECT_EQ(wrong(t, 0), "") << "cursor at the start";
    t.type("\r");
  });
  return lineTaken(editor);
}

// A name in any script, typed then looked at before Enter: shown as
// printed, the cursor after it, and taken as typed.
class NameTyped : public testing::TestWithParam<std::string> {};

TEST_P(NameTyped, ShownAsPrintedAndTakenAsTyped) {
  const std::string& name = GetParam();
  VtermTerminal terminal(40, 10);
  editor::LineEditor editor(terminal);
  terminal.type(name);
  terminal.then([&name](VtermTerminal& t) {
    EXPECT_EQ(wrongWithTheLine(t, 0, kNamePrompt, name, name.size()), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), name);
}

INSTANTIATE_TEST_SUITE_P(Scripts, NameTyped,
                         testing::Values("Zoë", "李", "🙂", "🇫🇷", "👨‍👩‍👧", "हिन्दी",
                                         "สมศรี", "مُحَمَّد", "e\u0301", "Ann\tLee",
                                         // Past the margin, wide characters and all.
                                         std::string(30, 'a') + "李李李李李李李",
                                         // U+00A0, a no-break space: a character like any.
                                         "a\u00a0b"));

// Text typed at Home before a line, each run in one read as terminals send
// it: it goes in as typed, where a character that joins what follows it
// (the first letter of a flag, an emoji before a ZWJ) would otherwise take
// the rest of what was typed after the cluster it joined; the cursor after
// the cluster the typed text ends in.
struct TypedBeforeCase {
  std::string line;
  std::string typed;
  std::size_t cursor;
};

void PrintTo(const TypedBeforeCase& c, std::ostream* os) { *os << brief(c.typed); }

class TypedAtHome : public testing::TestWithParam<TypedBeforeCase> {};

TEST_P(TypedAtHome, GoesInAsTyped) {
  const TypedBeforeCase& row = GetParam();
  VtermTerminal terminal(40, 10);
  editor::LineEditor editor(terminal);
  terminal.type(row.line);
  terminal.then([](VtermTerminal& t) { t.type(kHomeKey); });
  terminal.then([&row](VtermTerminal& t) { t.type(row.typed); });
  terminal.then([&row](VtermTerminal& t) {
    EXPECT_EQ(wrongWithTheLine(t, 0, kNamePrompt, row.typed + row.line, row.cursor), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), row.typed + row.line);
}

INSTANTIATE_TEST_SUITE_P(Joins, TypedAtHome,
                         testing::Values(TypedBeforeCase{"🇫🇷🇫🇷", "🇫🇷", 8},
                                         TypedBeforeCase{"👧", "👨‍👩‍", 18},
                                         TypedBeforeCase{"\u0301x", "ae", 4},
                                         TypedBeforeCase{"李", "🙂 é", 7}));

// A line with a cluster at the right margin, the cursor walked back over
// it a key at a time: at each step the line stands as printed and the
// cursor where the terminal puts the cluster after it. A mark after the
// last column stays with its letter there, as terminals draw it.
class MarginWalk : public testing::TestWithParam<std::string> {};

TEST_P(MarginWalk, EveryStepShowsTheLineAsPrinted) {
  const std::string& line = GetParam();
  VtermTerminal terminal(40, 10);
  EXPECT_EQ(walkedBack(terminal, line,
                       [&line](const VtermTerminal& t, std::size_t cursor) {
                         return wrongWithTheLine(t, 0, kNamePrompt, line, cursor);
                       }),
            line);
}

INSTANTIATE_TEST_SUITE_P(Clusters, MarginWalk,
                         testing::Values(std::string(31, 'a') + "हिन्दी",
                                         std::string(33, 'a') + "e\u0301xy",
                                         std::string(33, 'a') + "👍🏽x",
                                         std::string(34, 'a') + "👨‍👩‍👧x",
                                         std::string(33, 'a') + "🇫🇷x",
                                         std::string(33, 'a') + "कि" + std::string(40, 'b')));

// Esc pressed alone does nothing, and the keys typed after it are typed; a
// sequence whose ESC comes a moment before the rest (ssh may split one) is
// still its key, and Alt with a key, sent whole, is what it is.
struct EscapeCase {
  std::string first;
  int after;  // milliseconds until the rest comes
  std::string rest;
  std::string taken;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << brief(c.first) << " then " << brief(c.rest) << " " << c.after << " ms after";
}

class EscapeTyped : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTyped, AloneDoesNothing) {
  const EscapeCase& row = GetParam();
  VtermTerminal terminal(40, 10);
  editor::LineEditor editor(terminal);
  terminal.type("ab cd");
  terminal.then([&row](VtermTerminal& t) {
    t.type(row.first);
    t.typeAfter(row.after, row.rest);
  });
  // A key more, which a line already taken never gets.
  terminal.then([](VtermTerminal& t) { t.type("Z\r"); });
  EXPECT_EQ(lineTaken(editor), row.taken);
}

INSTANTIATE_TEST_SUITE_P(Keys, EscapeTyped,
                         testing::Values(EscapeCase{"\x1b", 1000, "b", "ab cdbZ"},
                                         EscapeCase{"\x1b", 200, "\r", "ab cd"},
                                         EscapeCase{"\x1b", 150, "1234", "ab cd1234Z"},
                                         EscapeCase{"\x1b", 80, "b", "ab Zcd"},
                                         EscapeCase{"\x1b\x1b", 300, "f", "ab cdfZ"},
                                         EscapeCase{"\x1b", 30, "[DX", "ab cXZd"},
                                         EscapeCase{"\x1b", 50, "OH(", "(Zab cd"},
                                         EscapeCase{"\x1b"
                                                    "b",
                                                    0, "X", "ab XZcd"},
                                         EscapeCase{"\x1b[1;5D", 0, "Y", "ab YZcd"}));

// A cluster that begins in the last column, the cursor taken past it from
// Home: the row is retyped from where the cluster begins, never from its
// part on the next row, so that a terminal that draws it whole (kitty, a
// flag) draws it as it did, not its second half alone.
class CutAtTheMargin : public testing::TestWithParam<std::string> {};

TEST_P(CutAtTheMargin, RetypedWhole) {
  const std::string& cluster = GetParam();
  VtermTerminal terminal(40, 10);
  editor::LineEditor editor(terminal);
  const std::string line = std::string(33, 'a') + cluster + "x";
  terminal.type(line);
  terminal.then([](VtermTerminal& t) { t.type(kHomeKey); });
  std::size_t before = 0;
  terminal.then([&before](VtermTerminal& t) {
    before = t.written().size();
    t.type(kEndKey);
  });
  terminal.then([&](VtermTerminal& t) {
    EXPECT_NE(t.written().find(cluster, before), std::string::npos)
        << brief(t.written().substr(before));
    EXPECT_EQ(wrongWithTheLine(t, 0, kNamePrompt, line, line.size()), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), line);
}

INSTANTIATE_TEST_SUITE_P(Clusters, CutAtTheMargin, testing::Values("🇫🇷", "कि", "จำ"));

// What the terminal says of mode 2027 (whether it joins clusters): set (1)
// or set for good (3), and the editor lays each cluster out whole; anything
// else, and a character at a time. A Devanagari syllable that begins in the
// last column shows which: whole, it stands on the next row, where Left
// before it takes the cursor; a character at a time, it begins in that
// column.
struct JoinsClustersCase {
  int state;
  bool whole;
};

void PrintTo(const JoinsClustersCase& c, std::ostream* os) { *os << "state " << c.state; }

class ModeAnswered : public testing::TestWithParam<JoinsClustersCase> {};

TEST_P(ModeAnswered, ClustersDrawnAsTheTerminalSays) {
  VtermTerminal terminal(20, 6);
  terminal.joinsClusters = GetParam().state;
  editor::LineEditor editor(terminal);
  // A flag has the terminal measured, and asked of the mode.
  const std::string line = "🇫🇷" + std::string(11, 'x') + "कि";
  terminal.type(line);
  terminal.then([](VtermTerminal& t) {
    EXPECT_EQ(t.count("\x1b[?2027$p"), 1);
    t.type(kLeftKey);
  });
  const Place beforeTheSyllable = GetParam().whole ? Place{1, 0} : Place{0, 19};
  terminal.then([beforeTheSyllable](VtermTerminal& t) {
    EXPECT_EQ(t.cursor(), beforeTheSyllable);
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), line);
}

INSTANTIATE_TEST_SUITE_P(States, ModeAnswered,
                         testing::Values(JoinsClustersCase{0, false}, JoinsClustersCase{1, true},
                                         JoinsClustersCase{2, false}, JoinsClustersCase{3, true},
                                         JoinsClustersCase{4, false}));

// Asked where its cursor is after a resize: a terminal that answers is
// asked again at the next, one that answers only what it is (DA) or nothing
// is never asked again.
struct AnsweringCase {
  VtermTerminal::Answers answers;
  int asked;
};

void PrintTo(const AnsweringCase& c, std::ostream* os) {
  *os << "answers " << static_cast<int>(c.answers);
}

class ResizedThrice : public testing::TestWithParam<AnsweringCase> {};

TEST_P(ResizedThrice, AskedWhileItAnswers) {
  VtermTerminal terminal(40, 10);
  terminal.answers = GetParam().answers;
  editor::LineEditor editor(terminal);
  terminal.type("abc");
  for (const int columns : {30, 50, 35}) {
    terminal.then([columns](VtermTerminal& t) { t.resize({{columns, 10}}); });
  }
  terminal.then([](VtermTerminal& t) {
    EXPECT_EQ(wrongWithTheLine(t, 0, kNamePrompt, "abc", 3), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), "abc");
  EXPECT_EQ(terminal.count(kAskedWhere), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ResizedThrice,
                         testing::Values(AnsweringCase{VtermTerminal::Answers::kAll, 3},
                                         AnsweringCase{VtermTerminal::Answers::kAttributesOnly, 1},
                                         AnsweringCase{VtermTerminal::Answers::kNone, 1}));

TEST(LineEditorAtATerminal, AStormOfResizesIsAskedAboutOnceItIsOver) {
  VtermTerminal terminal(40, 10);
  editor::LineEditor editor(terminal);
  terminal.type(std::string(50, 'w'));
  terminal.then([](VtermTerminal& t) { t.resize({{35, 10}, {30, 10}, {26, 10}, {22, 10}}); });
  terminal.then([](VtermTerminal& t) {
    EXPECT_EQ(t.count(kAskedWhere), 1);
    EXPECT_EQ(wrongWithTheLine(t, 0, kNamePrompt, std::string(50, 'w'), 50), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), std::string(50, 'w'));
}

TEST(LineEditorAtATerminal, AFullLineRingsOnceForTheKeyItHasNoRoomFor) {
  VtermTerminal terminal(80, 10);
  editor::LineEditor editor(terminal);
  const std::string full(65536, 'f');
  terminal.type(full);
  terminal.then([](VtermTerminal& t) { t.type("x"); });
  // Room again after an erase: these keys fit, and ring nothing.
  terminal.then([](VtermTerminal& t) { t.type("\x7f"); });
  terminal.then([](VtermTerminal& t) { t.type("y"); });
  terminal.then([](VtermTerminal& t) { t.type("\r"); });
  EXPECT_TRUE(lineTaken(editor) == std::string(65535, 'f') + "y");
  EXPECT_EQ(terminal.count("\a"), 1);
}

// The first time a line holds a cluster of a kind terminals draw their own
// ways, the terminal is asked how it draws one, even when the line holds
// nothing else; libvterm draws a thumb with a skin tone in four columns,
// as its characters are, which is what the line is then drawn with.
class UncertainAlone : public testing::TestWithParam<std::string> {};

TEST_P(UncertainAlone, MeasuredAndDrawnAsMeasured) {
  const std::string& cluster = GetParam();
  VtermTerminal terminal(40, 10);
  editor::LineEditor editor(terminal);
  terminal.type(cluster);
  terminal.then([&cluster](VtermTerminal& t) {
    EXPECT_EQ(t.count("\r" + cluster + std::string(kAskedWhere)), 1);
    EXPECT_EQ(wrongWithTheLine(t, 0, kNamePrompt, cluster, cluster.size()), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), cluster);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UncertainAlone,
                         testing::Values("é", "कि", "🇫🇷", "❤️", "👍🏽", "👍🏻",
                                         "👍🏿", "👨‍👩‍👧"));

// Measured with the cursor on the second row of a wrapped line: drawn again
// from the line's first row.
TEST(LineEditorAtATerminal, MeasuredOnALaterRowDrawnFromTheFirst) {
  VtermTerminal terminal(30, 10);
  terminal.draw("above\r\n");
  editor::LineEditor editor(terminal);
  const std::string start(40, 'm');
  terminal.type(start);
  terminal.then([](VtermTerminal& t) { t.type("🇫🇷z"); });
  terminal.then([&start](VtermTerminal& t) {
    EXPECT_EQ(t.rowText(0), "above");
    EXPECT_EQ(wrongWithTheLine(t, 1, kNamePrompt, start + "🇫🇷z", start.size() + 9), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), start + "🇫🇷z");
}

// Makes the window each of `widths` wide in turn, as high as it is, then
// types Enter. After each resize the row above the prompt still reads
// "above", as drawn there before the line, and the line stands whole under
// it, the cursor at byte `cursor` of it.
void resizedUnderARowAbove(VtermTerminal& terminal, const std::string& line, std::size_t cursor,
                           std::initializer_list<int> widths) {
  const int rows = terminal.size().rows;
  for (const int columns : widths) {
    terminal.then([columns, rows](VtermTerminal& t) { t.resize({{columns, rows}}); });
    terminal.then([&line, cursor, columns](VtermTerminal& t) {
      EXPECT_EQ(t.rowText(0), "above") << columns << " columns";
      EXPECT_EQ(wrongWithTheLine(t, 1, kNamePrompt, line, cursor), "") << columns << " columns";
    });
  }
  terminal.then([](VtermTerminal& t) { t.type("\r"); });
}

// At a terminal that erases a marked prompt at a resize and leaves the
// cursor at the start of its row, counted from the prompt's (kitty): the
// line drawn again once, from the prompt's row, wherever the cursor was.
class ErasedPrompt : public testing::TestWithParam<std::size_t> {};

TEST_P(ErasedPrompt, DrawnAgainOnce) {
  const std::size_t cursor = GetParam();
  VtermTerminal terminal(50, 12);
  terminal.erasesMarkedPrompt = true;
  terminal.draw("above\r\n");
  editor::LineEditor editor(terminal);
  const std::string line(80, 'k');
  terminal.type(line);
  terminal.then([cursor](VtermTerminal& t) { t.type(std::string(80 - cursor, '\x02')); });
  resizedUnderARowAbove(terminal, line, cursor, {30, 70, 22});
  EXPECT_EQ(lineTaken(editor), line);
  // The prompt marked where it begins and where typing begins, and the line
  // taken followed by the mark of the output, after which no prompt is in
  // force: without the marks kitty moves its cursor at a resize to where
  // neither kind of terminal would have it.
  const std::string& sent = terminal.written();
  const std::size_t begins = sent.find("\x1b]133;A\x1b\\Name: \x1b]133;B\x1b\\");
  EXPECT_NE(begins, std::string::npos);
  EXPECT_GT(sent.rfind("\x1b]133;C\x1b\\"), begins);
}

INSTANTIATE_TEST_SUITE_P(Cursors, ErasedPrompt, testing::Values(0, 1, 23, 44, 45, 79, 80));

// A second resize that leaves the cursor in the same column whether the
// terminal kept its rows or flowed them again, on different rows: the
// terminal does as the first resize, which the report told apart, showed.
// Here it keeps its rows: the 106 columns of the prompt and line end at
// (3, 16) at 30 columns, where at 45 a terminal flowing them again would
// have them end at (2, 16).
TEST(LineEditorAtATerminal, ResizedAsTheTerminalWasSeenToWhereTheReportCannotTell) {
  VtermTerminal terminal(40, 12);
  terminal.draw("above\r\n");
  editor::LineEditor editor(terminal);
  const std::string line(100, 'k');
  terminal.type(line);
  resizedUnderARowAbove(terminal, line, line.size(), {30, 45});
  EXPECT_EQ(lineTaken(editor), line);
}

// Narrowed with the cursor past the new width, at a terminal that keeps its
// rows and so holds its cursor at the new margin, where a terminal that
// flowed the line again would have it in the same column: the report
// cannot tell the two apart, and nothing above the line is erased.
TEST(LineEditorAtATerminal, NarrowedWithTheCursorPastTheNewWidth) {
  VtermTerminal terminal(100, 10);
  terminal.draw("above\r\n");
  editor::LineEditor editor(terminal);
  // The cursor at column 59; at 30 columns the line flowed again would have
  // it at 29 too.
  const std::string line(53, 'k');
  terminal.type(line);
  resizedUnderARowAbove(terminal, line, line.size(), {30});
  EXPECT_EQ(lineTaken(editor), line);
}

// At a terminal that cannot move its cursor, a wrapped line edited at Home
// goes on one row; cut and typed again to fill that row's room exactly, it
// shows whole, with no mark and no scroll.
TEST(OneRow, ALineThatJustFitsItsRoomShowsWhole) {
  VtermTerminal terminal(20, 6, false);
  editor::LineEditor editor(terminal);
  terminal.type(std::string(16, 'w'));
  terminal.then([](VtermTerminal& t) { t.type(kHomeKey); });
  terminal.then([](VtermTerminal& t) { t.type("\x0b"); });
  const std::string fits(13, 'f');
  terminal.then([&fits](VtermTerminal& t) {
    EXPECT_EQ(wrongWithTheRow(t, kNamePrompt, "", 0), "");
    t.type(fits);
  });
  terminal.then([&fits](VtermTerminal& t) {
    EXPECT_EQ(t.rowText(t.cursor().row), std::string(kNamePrompt) + fits);
    EXPECT_EQ(wrongWithTheRow(t, kNamePrompt, fits, fits.size()), "");
    t.type(kHomeKey);
  });
  terminal.then([&fits](VtermTerminal& t) {
    EXPECT_EQ(wrongWithTheRow(t, kNamePrompt, fits, 0), "");
    t.type(kEndKey);
  });
  terminal.then([&fits](VtermTerminal& t) {
    EXPECT_EQ(t.rowText(t.cursor().row), std::string(kNamePrompt) + fits);
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), fits);
}

// A line that filled its only row, edited at its start so that it wraps:
// shown on that row, nothing of its old end left in the free column.
TEST(OneRow, TakesOverTheRowOfAFullLineWithNothingLeft) {
  VtermTerminal terminal(20, 6, false);
  editor::LineEditor editor(terminal);
  const std::string line(14, 'n');
  terminal.type(line);
  terminal.then([](VtermTerminal& t) { t.type(kHomeKey); });
  terminal.then([](VtermTerminal& t) { t.type("X"); });
  terminal.then([&line](VtermTerminal& t) {
    EXPECT_EQ(t.cursor().row, 0);
    EXPECT_EQ(wrongWithTheRow(t, kNamePrompt, "X" + line, 1), "");
    t.type("\r");
  });
  EXPECT_EQ(lineTaken(editor), "X" + line);
}

// Home in a line far taller than the window: the row starts at the
// prompt's first column, as it does wherever the cursor fits there.
TEST(OneRow, AtHomeThePromptShowsFromItsStart) {
  VtermTerminal terminal(50, 3);
  editor::LineEditor editor(terminal);
  const std::string line(2000, 'h');
  terminal.type(line);
  terminal.then([](VtermTerminal& t) { t.type(kHomeKey); });
  terminal.then([&line](VtermTerminal& t) {
    EXPECT_EQ(t.rowText(t.cursor().row).substr(0, kLongPrompt.size()), kLongPrompt);
    EXPECT_EQ(wrongWithTheRow(t, kLongPrompt, line, 0), "");
    t.type(std::string(15, '\x06'));
  });
  terminal.then([&line](VtermTerminal& t) {
    EXPECT_EQ(t.rowText(t.cursor().row).substr(0, kLongPrompt.size()), kLongPrompt);
    EXPECT_EQ(wrongWithTheRow(t, kLongPrompt, line, 15), "");
    t.type("\r");
  });
  EXPECT_TRUE(lineTaken(editor, kLongPrompt) == line);
}

// A line taller than the window, the cursor moved back over it a key at a
// time: at each step the row shows the text around the cursor where the
// line's own columns put it, a Tab to the line's own next stop, and a wide
// character under '<' as a space.
class OneRowWalk : public testing::TestWithParam<std::string> {};

TEST_P(OneRowWalk, EveryStepShowsTheTextAroundTheCursor) {
  const std::string& line = GetParam();
  VtermTerminal terminal(21, 2);
  EXPECT_EQ(walkedBack(terminal, line,
                       [&line](const VtermTerminal& t, std::size_t cursor) {
                         return wrongWithTheRow(t, kNamePrompt, line, cursor);
                       }),
            line);
}

INSTANTIATE_TEST_SUITE_P(Lines, OneRowWalk,
                         testing::Values(
                             std::string(19, 'a') + "\tX" + std::string(30, 'b'),
                             [] {
                               std::string wide;
                               for (int k = 0; k < 30; ++k) wide += "李";
                               return wide;
                             }(),
                             "z" + std::string(40, 'c') + "李李李李李李李李李李"));

}  // namespace
