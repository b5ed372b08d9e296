// What a terminal shows of the line being edited: the prompt, then the
// line, wrapped over as many rows as the terminal's width needs, and the
// cursor in it. Each call gives the bytes that bring the screen from what
// it shows to the new state, for the caller to send in one write.
//
// An edit is drawn from the first cluster it changed to the end, and the
// rest of the screen below is erased; what comes before it stays as drawn.
// The cursor is put in place by the terminal itself: a carriage return,
// then the row's text again up to the cursor, so that it lands where the
// terminal drew the text whatever widths the terminal gives. Rows are moved
// by counting, with widths from io/text_cells.h.
//
// The controls used are those of every terminal in use (ECMA-48): CR, the
// cursor up and down (CUU, CUD), erase to the end of the screen (ED), and
// for Ctrl-L the cursor home (CUP) and erase the screen. A terminal that
// cannot be trusted to move the cursor (TERM=dumb, or none) is sent CR and
// text alone: the cursor goes on by the text again and back by a CR and the
// row again, but never up; an edit above the cursor's row, or one that
// leaves less of the line on fewer rows, is drawn on a new row, and the
// cursor stays at its end when its place is on a row above.
//
// A line ending at the right margin leaves the cursor at the start of the
// next row (a space written and taken back), as terminals differ in what
// they do with a cursor standing past the margin.
#ifndef STUDENT_REGISTER_IO_LINE_VIEW_H_
#define STUDENT_REGISTER_IO_LINE_VIEW_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_cells.h"

namespace io {

class LineView {
 public:
  explicit LineView(bool cursorMoves) : cursorMoves_(cursorMoves) {}

  // A new line under `prompt`, with the cursor at the start of a row.
  void begin(std::string_view prompt, int columns, std::string& out);
  // The line is now `line`, with the cursor at byte `cursor` of it.
  void show(std::string_view line, std::size_t cursor, std::string& out);
  // The terminal is now `columns` wide: all of it drawn again.
  void resize(int columns, std::string& out);
  // The screen has moved on (the program was stopped, then continued): all
  // of it drawn again from the start of the row the cursor is on, at the
  // width the terminal is now.
  void drawAgainHere(int columns, std::string& out);
  // Ctrl-L: the screen cleared, then all of it drawn at the top.
  void clearScreen(std::string& out);
  // The cursor to the end of the line, and when `newLine`, to the start of
  // the row below it, where the program's output goes on.
  void leave(bool newLine, std::string& out);

  // Where a cluster stands on the screen.
  struct Place {
    int row;
    int column;
  };

 private:
  // The prompt and the line as they stand on the screen at a width.
  struct Layout {
    std::string text;
    std::vector<cells::Cluster> clusters;
    // Where each cluster begins, and one more for where the line ends.
    std::vector<Place> places;
    // Whether the last column drawn is the margin's, so that the end is on
    // the row below.
    bool endsAtTheMargin = false;
  };

  Layout layOut(std::string text) const;
  // The line laid out again, `columns` wide.
  void layOutAt(int columns);
  // The clusters [from, to) as `layout` has them, drawn from the place of
  // `from`.
  void drawRun(const Layout& layout, std::size_t from, std::size_t to, std::string& out) const;
  // Draws the clusters from `first` to the end; the terminal's cursor must
  // stand at the place of `first`.
  void drawFrom(std::size_t first, std::string& out);
  // The cursor from where it is to `cluster`, on the screen as `layout`.
  void moveTo(const Layout& layout, std::size_t cluster, std::string& out);
  void drawAll(std::string& out);
  // The cursor past the end of the line as `layout` has it, and to the
  // start of the next row.
  void toANewRow(const Layout& layout, std::string& out);
  // Where the terminal's cursor stands at `cluster`.
  Place placeOf(const Layout& layout, std::size_t cluster) const;
  // Whether a terminal that cannot move the cursor up can be brought from
  // `old` to the new layout without going above the row its cursor is on.
  bool fromTheCursorsRow(const Layout& old, std::size_t first) const;

  bool cursorMoves_;
  int columns_ = 80;
  std::size_t promptSize_ = 0;
  Layout layout_;
  // Where the terminal's cursor is: a cluster, or the end.
  std::size_t at_ = 0;
  // Where it is wanted.
  std::size_t cursor_ = 0;
};

}  // namespace io

#endif  // STUDENT_REGISTER_IO_LINE_VIEW_H_
