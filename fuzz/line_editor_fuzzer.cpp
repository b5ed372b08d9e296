// libFuzzer target: the line editor typed at on a terminal that libvterm
// draws (tests/vterm_terminal.h), which answers the editor's questions
// from its own state. The input is read as steps, each one read of keys:
// a key of those terminals send (editing keys, keys that mean nothing,
// mouse reports, replies), text in several scripts with the clusters the
// editor measures, a paste, a resize between 8 and 200 columns and 2 to 60
// rows, or Enter. The same keys are done to a line of the editor's own
// model (editor/edited_line.h). After every step:
//   - the line as the model has it stands on the screen as it flows, or on
//     one row when it has more rows than the window (tests/line_on_screen.h);
//   - the row above the prompt holds what the program wrote there, until
//     Ctrl-L clears the screen, a resize pushes rows off the top, or one
//     leaves the cursor where a terminal that kept its rows and one that
//     flowed them again would both have it, before any resize the report
//     told apart (whatTheReportTells());
//   - after Enter, the line taken is the model's.
// A fault aborts, with what was wrong on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/edited_line.h"
#include "editor/line_editor.h"
#include "tests/line_on_screen.h"
#include "tests/vterm_terminal.h"

namespace {

using Line = editor::EditedLine;

struct Key {
  std::string_view bytes;
  void (*edit)(Line&);
};

void nothing(Line& /*line*/) {}
void left(Line& line) { line.left(); }
void right(Line& line) { line.right(); }
void home(Line& line) { line.home(); }
void end(Line& line) { line.end(); }
void wordLeft(Line& line) { line.wordLeft(); }
void wordRight(Line& line) { line.wordRight(); }
void eraseBefore(Line& line) { line.eraseBefore(); }
void eraseUnder(Line& line) { line.eraseUnder(); }
void cutToEnd(Line& line) { line.cutToEnd(); }
void cutAll(Line& line) { line.cutAll(); }
void cutWordBefore(Line& line) { line.cutWordBefore(); }
void cutWordAfter(Line& line) { line.cutWordAfter(); }
void putBack(Line& line) { line.putBack(); }
void earlier(Line& line) { line.earlier(); }
void later(Line& line) { line.later(); }

// As xterm, PuTTY, rxvt, the Linux console and others send them, in either
// cursor-key mode.
constexpr Key kKeys[] = {
    {"\x1b[D", left},
    {"\x1bOD", left},
    {"\x02", left},
    {"\x1b[C", right},
    {"\x1bOC", right},
    {"\x06", right},
    {"\x01", home},
    {"\x1b[H", home},
    {"\x1bOH", home},
    {"\x1b[1~", home},
    {"\x1b[7~", home},
    {"\x05", end},
    {"\x1b[F", end},
    {"\x1bOF", end},
    {"\x1b[4~", end},
    {"\x1b[8~", end},
    {"\x7f", eraseBefore},
    {"\x08", eraseBefore},
    {"\x1b[3~", eraseUnder},
    {"\x1b[1;5D", wordLeft},
    {"\x1b[1;3D", wordLeft},
    {"\x1b\x62", wordLeft},
    {"\x1bOd", wordLeft},
    {"\x1b[1;5C", wordRight},
    {"\x1b\x66", wordRight},
    {"\x0b", cutToEnd},
    {"\x15", cutAll},
    {"\x17", cutWordBefore},
    {"\x1b\x7f", cutWordBefore},
    {"\x1b\x64", cutWordAfter},
    {"\x19", putBack},
    {"\x1b[A", earlier},
    {"\x10", earlier},
    {"\x1b[B", later},
    {"\x0e", later},
    // Keys and reports that mean nothing to a line.
    {"\x1b[2~", nothing},
    {"\x1b[5~", nothing},
    {"\x1bOP", nothing},
    {"\x1b[15;2~", nothing},
    {"\x1b[1;2A", nothing},
    {"\x1b[M !!", nothing},
    {"\x1b[<0;12;5M", nothing},
    {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\", nothing},
    {"\x1b[3;10R", nothing},
    {"\x1b[?6c", nothing},
    {"\x1bx", nothing},
    {"\x18", nothing},
    {"\x13", nothing},
    {"\x11", nothing},
};

constexpr std::string_view kTexts[] = {
    "a",        "Zoë",    "é",     "李",  "🙂",   "🇫🇷", "👨‍👩‍👧",
    "👍🏽", "❤️", "हिन्दी", "कि",  "สมศรี",   "จำ", "مُحَمَّد",
    "e\u0301",  "Ω",      "Ж",     "x y", "\u00a0", "🇩",  "🏽"};

constexpr std::string_view kPrompt = "Name: ";
constexpr std::string_view kAbove = "above";
// Lines past this are not typed, so that each check stays quick.
constexpr std::size_t kLongest = 2048;

class Steps {
 public:
  Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

[[noreturn]] void fail(const std::string& what, const VtermTerminal& terminal) {
  std::fprintf(stderr, "%s\nthe screen:\n", what.c_str());
  for (const std::string& row : terminal.rows()) std::fprintf(stderr, "|%s|\n", row.c_str());
  std::abort();
}

// What the terminal's report of its cursor tells after a resize to
// `columns`, where the line stands now: a terminal that keeps its rows
// (holding the cursor to the new margin) and one that flows them again
// would have it on the same row and column (nothing to tell), in other
// columns (the report tells which this terminal is), or in the same column
// on other rows: then the report cannot tell, and the editor does as the
// terminal was seen to do at a resize the report told apart; before any, it
// draws the line from the lower of the two rows so as to erase nothing the
// program wrote, and may leave rows of the line above it.
enum class Report { kNothingToTell, kTellsApart, kCannotTell };

Report whatTheReportTells(const VtermTerminal& terminal, const Line& line, int columns) {
  std::string text(kPrompt);
  text += line.text();
  const std::size_t upTo = kPrompt.size() + line.cursor();
  const PrintedPlain now = printedPlain(terminal.size().columns, text, upTo);
  const bool oneRow = now.end.row >= terminal.size().rows;
  const VtermTerminal::Place was =
      oneRow ? VtermTerminal::Place{0, terminal.cursor().column} : now.next;
  const VtermTerminal::Place kept{was.row, std::min(was.column, columns - 1)};
  const VtermTerminal::Place flowed =
      oneRow ? VtermTerminal::Place{was.column / columns, was.column % columns}
             : printedPlain(columns, text, upTo).next;
  if (kept.column != flowed.column) return Report::kTellsApart;
  return kept.row == flowed.row ? Report::kNothingToTell : Report::kCannotTell;
}

// The line the model has, where it must stand.
void check(const VtermTerminal& terminal, const Line& line, bool aboveUnknown) {
  std::string text(kPrompt);
  text += line.text();
  const int columns = terminal.size().columns;
  const PrintedPlain plain = printedPlain(columns, text, kPrompt.size() + line.cursor());
  const bool oneRow = plain.end.row >= terminal.size().rows;
  const int promptRow = oneRow ? terminal.cursor().row : terminal.cursor().row - plain.next.row;
  if (promptRow < 0) fail("the cursor above where the prompt can stand", terminal);
  const std::string wrong = oneRow ? wrongWithTheRow(terminal, kPrompt, line.text(), line.cursor())
                                   : wrongWithTheLine(terminal, promptRow, plain);
  if (!wrong.empty()) {
    fail(wrong + "\nthe line \"" + line.text() + "\", the cursor at byte " +
             std::to_string(line.cursor()) + ", " + std::to_string(columns) + " columns and " +
             std::to_string(terminal.size().rows) + " rows",
         terminal);
  }
  // Once a resize has pushed rows off the top, the rows left above the line
  // may be its own as the terminal kept them: after one the terminal could
  // as well have flowed the line again, and the editor leaves the rows above
  // it as they are rather than erase what the program wrote.
  if (!aboveUnknown && !terminal.rowsPushedOff() && promptRow > 0 &&
      terminal.rowText(promptRow - 1) != kAbove) {
    fail("the row above the prompt is not what was written there", terminal);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Steps steps(data, size);
  // Read in turn: the order a call's arguments are worked out in is the
  // compiler's.
  const int columns = 8 + static_cast<int>(steps.next() % 193);
  const int rows = 2 + static_cast<int>(steps.next() % 59);
  VtermTerminal terminal(columns, rows);
  editor::LineEditor editor(terminal);
  Line model;
  // Whether a resize was told apart by the report, from which on the editor
  // knows that this terminal keeps its rows.
  bool toldApart = false;
  while (!steps.done()) {
    terminal.draw("\r\n");
    terminal.draw(kAbove);
    terminal.draw("\r\n");
    // Whether the rows above the prompt are past knowing.
    bool aboveUnknown = false;
    bool ended = false;
    std::function<void(VtermTerminal&)> step = [&](VtermTerminal& t) {
      check(t, model, aboveUnknown);
      if (steps.done()) return;
      const unsigned kind = steps.next() % 10;
      if (kind < 5) {
        const Key& key = kKeys[steps.next() % std::size(kKeys)];
        t.type(key.bytes);
        key.edit(model);
      } else if (kind < 7) {
        const std::string_view text = kTexts[steps.next() % std::size(kTexts)];
        if (model.text().size() + text.size() <= kLongest) {
          t.type(text);
          model.insert(text);
        }
      } else if (kind == 7) {
        const std::string_view text = kTexts[steps.next() % std::size(kTexts)];
        std::string paste;
        for (unsigned count = 1 + steps.next() % 64; count > 0; --count) paste += text;
        if (model.text().size() + paste.size() <= kLongest) {
          t.type(paste);
          model.insert(paste);
        }
      } else if (kind == 8) {
        const int wide = 8 + static_cast<int>(steps.next() % 193);
        const Report report = whatTheReportTells(t, model, wide);
        if (report == Report::kTellsApart) toldApart = true;
        if (report == Report::kCannotTell && !toldApart) aboveUnknown = true;
        t.resize({{wide, 2 + static_cast<int>(steps.next() % 59)}});
      } else if (steps.next() % 4 == 0) {
        // Ctrl-L: the screen cleared, the prompt at its top.
        t.type("\x0c");
        aboveUnknown = true;
      } else {
        t.type("\r");
        ended = true;
        return;
      }
      t.then(step);
    };
    terminal.then(step);
    std::string_view taken;
    const editor::LineEditor::Typed typed = editor.nextLine(kPrompt, taken);
    if (typed == editor::LineEditor::Typed::kFailed) fail("the line failed", terminal);
    if (!ended) break;
    const std::string wanted = model.take() + "\n";
    if (typed != editor::LineEditor::Typed::kLine || taken != wanted) {
      fail("the line taken is not the one typed", terminal);
    }
  }
  return 0;
}
