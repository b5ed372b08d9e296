// What a terminal shows of the line being edited: the prompt, then the
// line, and the cursor in it. Each call gives the bytes that bring the
// screen from what it shows to the new state, for the caller to send in one
// write.
//
// Two ways of showing it:
//   - as it flows, wrapped over as many rows as the terminal's width needs,
//     each row broken where a terminal that does not join clusters breaks
//     it: a character at a time, one that takes no column staying on the
//     cell before it, so that a cluster may begin on one row and end on the
//     next (the cursor still moves over whole clusters); a cluster the
//     terminal draws whole (editor/text_cells.h's Drawing) goes whole to the
//     next row where it does not fit. An edit is drawn
//     from the first cluster it changed to the end, and
//     the rest of the screen below is erased; what comes before it stays as
//     drawn. Rows are moved by counting, with widths from editor/text_cells.h;
//     within a row the cursor is put in place by the terminal itself: a
//     carriage return, then the row's text again up to the cursor, so that
//     it lands where the terminal drew the text whatever widths the
//     terminal gives. A line ending at the right margin leaves the cursor
//     at the start of the next row (a space written and taken back), as
//     terminals differ in what they do with a cursor standing past the
//     margin; once the line is taken, its last row is written anew and the
//     line ended there, as the space marked the row as going on in the next,
//     which a terminal that flows its rows again would join to it.
//   - on one row, scrolled sideways, for a line with more rows than the
//     window, and at a terminal that cannot be trusted to move its cursor
//     (TERM=dumb, or none) once an edit can no longer be drawn as the line
//     flows: one above the cursor's row, one that leaves the line on fewer
//     rows, or a cursor to stand on a row above the line's end. The row
//     keeps its last column free and shows the part of the prompt and the
//     line around the cursor, with '<' at its start where text before is
//     cut off and '>' at its end where text after is; when the cursor would
//     leave it, the row is scrolled to put the cursor at its middle. Each
//     change draws the row again from a carriage return, spaces over what
//     is left of the one before, and the cursor put in place as above: text
//     and CR alone. Once the line is taken (or left), it is shown whole
//     over the row, wrapped as the terminal wraps it, as the program's
//     output shows it; the next line flows again.
// A terminal that cannot move its cursor is sent CR, LF and text alone: the
// cursor goes on by the text again and back by a CR and the row again, but
// never up, and the line is drawn again on a new row after a resize and at
// Ctrl-L.
//
// The controls used otherwise are those of every terminal in use
// (ECMA-48): CR, the cursor up and down (CUU, CUD), erase to the end of the
// screen (ED), erase a row (EL) where a line taken ends at the margin, and
// for Ctrl-L the cursor home (CUP) and erase the screen.
#ifndef STUDENT_REGISTER_EDITOR_LINE_VIEW_H_
#define STUDENT_REGISTER_EDITOR_LINE_VIEW_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/terminal_port.h"
#include "editor/text_cells.h"

namespace editor {

class LineView {
 public:
  // `marksPrompts`: the prompt is marked where it begins and where typing
  // begins, and the line where it is taken (OSC 133, as shells mark theirs).
  LineView(bool cursorMoves, bool marksPrompts)
      : cursorMoves_(cursorMoves), marksPrompts_(marksPrompts) {}

  using Size = terminal::Size;

  // A new line under `prompt`, with the cursor at the start of a row.
  void begin(std::string_view prompt, Size size, std::string& out);
  // The line is now `line`, with the cursor at byte `cursor` of it.
  void show(std::string_view line, std::size_t cursor, std::string& out);
  // The terminal is now `size`: all of it drawn again from the start of the
  // line's first row, as the column (from 0) the terminal reports for its
  // cursor tells: where the terminal kept its rows as they were, or where it
  // flowed them again at the new width, as nearly every terminal but xterm
  // does. Where both would have the cursor in that column, on other rows,
  // the terminal does as it did at the last resize that told them apart.
  void resize(Size size, std::optional<int> column, std::string& out);
  // The terminal draws clusters as `drawing` says, as it was seen to when
  // it was written over from the start of the cursor's row: all drawn
  // again from the start of the line's first row.
  void drawnAnew(const cells::Drawing& drawing, std::string& out);
  // The screen has moved on (the program was stopped, then continued): all
  // of it drawn again from the start of the row the cursor is on, at the
  // size the terminal is now.
  void drawAgainHere(Size size, std::string& out);
  // Ctrl-L: the screen cleared, then all of it drawn at the top.
  void clearScreen(std::string& out);
  // The line shown whole, the cursor at its end, and when `newLine`, at the
  // start of the row below it, where the program's output goes on.
  void leave(bool newLine, std::string& out);

  // Where a cluster stands on the screen, wrapped.
  struct Place {
    int row;
    int column;
  };

 private:
  // The part of a cluster that the terminal draws on a later row than its
  // start: from `offset` of what is drawn for it, on `row` (offset 0 for
  // none).
  struct Tail {
    std::size_t offset;
    int row;
  };
  // The prompt and the line as they stand on the screen, wrapped.
  struct Layout {
    std::string text;
    std::vector<cells::Cluster> clusters;
    // Where each cluster begins, and one more for where the line ends.
    std::vector<Place> places;
    std::vector<Tail> tails;
    // Whether the last column drawn is the margin's, so that the end is on
    // the row below.
    bool endsAtTheMargin = false;
    // The prompt's clusters, which come first.
    std::size_t promptClusters = 0;
  };

  Layout layOut(std::string text) const;
  void setSize(Size size);
  // The line laid out again at `size`.
  void layOutAt(Size size);
  // The cursor to the start of the row below, where a row is drawn anew (a
  // terminal that cannot move its cursor).
  void toANewRow(std::string& out);
  // Whether `layout` is shown on one row.
  bool onOneRow(const Layout& layout) const;
  // The first cluster to draw again from `old` to `layout_`.
  std::size_t firstChange(const Layout& old) const;
  // The line from `old` to `layout_`, as it flows over its rows, drawn
  // again from cluster `first`.
  void drawChanged(const Layout& old, std::size_t first, std::string& out);
  // The same at a terminal that cannot move its cursor: as it flows while
  // the change can be drawn from the cursor's row and the cursor stays on
  // the row the line ends on, and on one row once not.
  void showWithoutMoving(const Layout& old, std::string& out);
  bool drawableInPlace(const Layout& old, std::size_t first) const;
  bool cursorOnTheEndsRow() const;
  // Where the terminal's cursor stands at `cluster`.
  Place placeOf(const Layout& layout, std::size_t cluster) const;
  // The clusters [from, to) as `layout` has them, drawn from the place of
  // `from`.
  void drawRun(const Layout& layout, std::size_t from, std::size_t to, std::string& out) const;
  void drawTail(const Layout& layout, std::size_t cluster, std::string& out) const;
  // Where to retype from, from a row's start, to reach `cluster` on `row`:
  // the first cluster on that row, or, where the row begins inside a
  // cluster, the first on the row the cluster begins on; and at a terminal
  // that cannot move its cursor up, whether the part of the cut cluster on
  // this row is drawn first.
  struct RowStart {
    std::size_t first;
    int row;
    bool tail;
  };
  RowStart rowStart(const Layout& layout, std::size_t cluster, int row) const;
  // Draws the clusters from `first` to the end; the terminal's cursor must
  // stand at the place of `first`.
  void drawFrom(std::size_t first, std::string& out);
  // The cursor from where it is to `cluster`, on the screen as `layout`.
  void moveTo(const Layout& layout, std::size_t cluster, std::string& out);
  // The cursor to the start of the line's first row, on the screen as
  // `layout`.
  void toTheFirstRow(const Layout& layout, std::string& out);
  // All of it, from the start of the line's first row.
  void drawAll(std::string& out);
  // The one row, scrolled to hold the cursor.
  void drawRow(std::string& out);
  // The line shown whole as leave() has it.
  void showTaken(bool newLine, std::string& out);

  // What the terminal was last seen to do at a resize: a terminal keeps its
  // rows or flows them again for as long as it runs.
  enum class Resizes { kUnseen, kKeepingRows, kFlowingRows };

  bool cursorMoves_;
  bool marksPrompts_;
  Resizes resizes_ = Resizes::kUnseen;
  cells::Drawing drawing_;
  Size size_{80, 24};
  std::size_t promptSize_ = 0;
  Layout layout_;
  bool oneRow_ = false;
  // Where the terminal's cursor is: a cluster, or the end (wrapped).
  std::size_t at_ = 0;
  // Where it is wanted.
  std::size_t cursor_ = 0;
  // The column of the prompt and line that the row begins with, and the
  // columns it was last drawn over (one row).
  int scrolledFrom_ = 0;
  int drawnWidth_ = 0;
  // The column of the row the cursor stands on (one row).
  int rowCursorColumn_ = 0;
};

}  // namespace editor

#endif  // STUDENT_REGISTER_EDITOR_LINE_VIEW_H_
