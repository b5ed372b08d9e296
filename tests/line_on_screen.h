// How a line being typed must stand on a screen that libvterm draws
// (tests/vterm_terminal.h), judged against the same text printed plain on a
// clean screen, which libvterm lays out by its own rules. Each check gives
// what is wrong, or nothing.
//   - As it flows: from the prompt's row on, the prompt and the line as
//     printed, nothing below them, and the cursor where the terminal puts
//     the cluster after it (a character of one column, at the end).
//   - On one row (a line taller than the window, or one a terminal that
//     cannot move its cursor can no longer show as it flows): the row's
//     last column free, the text around the cursor where the line's own
//     columns (on a row without end) put it, '<' at the start and '>' at the
//     end where text is cut off, each cluster whole (editor/text_cells.h)
//     and one a mark or the row's end cuts shown as spaces, and nothing
//     below.
#ifndef STUDENT_REGISTER_TESTS_LINE_ON_SCREEN_H_
#define STUDENT_REGISTER_TESTS_LINE_ON_SCREEN_H_

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_cells.h"
#include "tests/vterm_terminal.h"

// Where the cursor stands, for a failure's message.
inline void PrintTo(const VtermTerminal::Place& place, std::ostream* os) {
  *os << place.row << ";" << place.column;
}

// U+E000, a character of one column that no test types.
constexpr std::string_view kProbe = "\xEE\x80\x80";

// Where what comes next on `screen`, drawn up to its cursor, goes: the
// cluster `rest` begins with, or a character of one column where `rest`
// is empty. Draws it there.
inline VtermTerminal::Place drawnNext(VtermTerminal& screen, std::string_view rest) {
  const VtermTerminal::Place at = screen.cursor();
  // A terminal holds its cursor on the last column once the row is full:
  // whatever comes next goes to the next row.
  const bool rowFull = !screen.cellAt(at).empty();
  const std::vector<editor::cells::Cluster> after = editor::cells::split(rest);
  screen.draw(after.empty() ? kProbe : rest.substr(0, after.front().end));
  // Drawn where the cursor stood, or on the cell before (a mark).
  const bool here = !screen.cellAt(at).empty() || screen.cursor() == at;
  return !rowFull && here ? at : VtermTerminal::Place{at.row + 1, 0};
}

// What a clean screen `columns` wide shows of `text` printed plain, where
// the cluster after its first `upTo` bytes goes, and where a character
// after the whole of it goes, on a screen tall enough for all of it.
struct PrintedPlain {
  std::vector<std::string> rows;
  VtermTerminal::Place next;
  VtermTerminal::Place end;
};

inline PrintedPlain printedPlain(int columns, std::string_view text, std::size_t upTo) {
  // No character takes more than two columns.
  const int rows = static_cast<int>(2 * text.size()) / columns + 3;
  VtermTerminal before(columns, rows);
  before.draw(text.substr(0, upTo));
  const VtermTerminal::Place next = drawnNext(before, text.substr(upTo));
  VtermTerminal whole(columns, rows);
  whole.draw(text);
  std::vector<std::string> shown = whole.rows();
  while (!shown.empty() && shown.back().empty()) shown.pop_back();
  return {shown, next, drawnNext(whole, "")};
}

inline std::string placeText(const VtermTerminal::Place& place) {
  return std::to_string(place.row) + ";" + std::to_string(place.column);
}

// Shown as it flows from `promptRow` on as `plain` has it.
inline std::string wrongWithTheLine(const VtermTerminal& terminal, int promptRow,
                                    const PrintedPlain& plain) {
  const std::vector<std::string> rows = terminal.rows();
  for (std::size_t k = 0; k + promptRow < rows.size(); ++k) {
    const std::string wanted = k < plain.rows.size() ? plain.rows[k] : "";
    if (rows[k + promptRow] != wanted) {
      return "row " + std::to_string(k + promptRow) + " is \"" + rows[k + promptRow] +
             "\", wanted \"" + wanted + "\"";
    }
  }
  const VtermTerminal::Place wanted{plain.next.row + promptRow, plain.next.column};
  if (!(terminal.cursor() == wanted)) {
    return "the cursor at " + placeText(terminal.cursor()) + ", wanted at " + placeText(wanted);
  }
  return "";
}

// Shown as it flows from `promptRow` on, the cursor before byte `cursor`
// of `line`.
inline std::string wrongWithTheLine(const VtermTerminal& terminal, int promptRow,
                                    std::string_view prompt, std::string_view line,
                                    std::size_t cursor) {
  std::string text(prompt);
  text += line;
  return wrongWithTheLine(terminal, promptRow,
                          printedPlain(terminal.size().columns, text, prompt.size() + cursor));
}

// Shown on the cursor's row, the cursor before byte `cursor` of `line`.
inline std::string wrongWithTheRow(const VtermTerminal& terminal, std::string_view prompt,
                                   std::string_view line, std::size_t cursor) {
  // The line's own columns, on a row without end: where each cluster (of
  // the prompt, then of the line) begins, and one more for the end.
  std::vector<std::string_view> clusters;
  for (const std::string_view part : {prompt, line}) {
    for (const editor::cells::Cluster& c : editor::cells::split(part)) {
      clusters.push_back(part.substr(c.begin, c.end - c.begin));
    }
  }
  VtermTerminal endless(static_cast<int>(2 * (prompt.size() + line.size())) + 8, 1);
  std::vector<int> starts;
  std::size_t bytes = 0;
  int at = 0;
  for (const std::string_view cluster : clusters) {
    if (bytes == prompt.size() + cursor) at = endless.cursor().column;
    starts.push_back(endless.cursor().column);
    endless.draw(cluster);
    bytes += cluster.size();
  }
  const int total = endless.cursor().column;
  if (bytes == prompt.size() + cursor) at = total;
  starts.push_back(total);
  const int room = terminal.size().columns - 1;
  const VtermTerminal::Place shown = terminal.cursor();
  const int from = at - shown.column;
  if (from < 0 || shown.column > room) {
    return "the cursor out of view, at column " + std::to_string(shown.column);
  }
  const bool cutBefore = from > 0;
  const bool cutAfter = total - from > room;
  const int first = from + (cutBefore ? 1 : 0);
  const int end = from + room - (cutAfter ? 1 : 0);
  // Each cluster whole where it is in view; one a mark or the row's end
  // cuts, as spaces.
  std::string wanted = cutBefore ? "<" : "";
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    const int begin = std::max(starts[k], first);
    const int past = std::min(starts[k + 1], end);
    if (begin >= past) continue;
    if (begin == starts[k] && past == starts[k + 1]) {
      for (int column = begin; column < past;) {
        const std::string cell = endless.cellAt({0, column});
        wanted += cell.empty() ? " " : cell;
        column += cell.empty() ? 1 : std::max(endless.widthAt({0, column}), 1);
      }
    } else {
      wanted.append(static_cast<std::size_t>(past - begin), ' ');
    }
  }
  if (cutAfter) wanted += '>';
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  const std::string row = terminal.rowText(shown.row);
  if (row != wanted) {
    return "the row is \"" + row + "\", wanted \"" + wanted + "\" (from column " +
           std::to_string(from) + ")";
  }
  for (int below = shown.row + 1; below < terminal.size().rows; ++below) {
    if (!terminal.rowText(below).empty()) return "row " + std::to_string(below) + " below it";
  }
  return "";
}

#endif  // STUDENT_REGISTER_TESTS_LINE_ON_SCREEN_H_
