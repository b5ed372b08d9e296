#include "editor/line_view.h"

#include <algorithm>
#include <utility>

namespace editor {
namespace {

void controlSequence(int count, char final, std::string& out) {
  out += "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += final;
}

constexpr std::string_view kEraseBelow = "\x1b[J";
constexpr std::string_view kEraseRow = "\x1b[2K";
// A prompt's marks (OSC 133, as fish, kitty and others have them): where it
// begins, where typing begins, and where the output begins once the line is
// taken. kitty erases a marked prompt at a resize and leaves the shell, here
// the editor, to draw it again; a terminal that does not know them shows
// nothing of them, as of any OSC.
constexpr std::string_view kPromptBegins = "\x1b]133;A\x1b\\";
constexpr std::string_view kTypingBegins = "\x1b]133;B\x1b\\";
constexpr std::string_view kOutputBegins = "\x1b]133;C\x1b\\";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
// Past the margin a terminal's cursor is in a state of its own, which
// terminals treat differently: a space takes it to the next row, a carriage
// return back, and the space goes.
constexpr std::string_view kToTheNextRow = " \r\x1b[K";

bool samePlace(const LineView::Place& a, const LineView::Place& b) {
  return a.row == b.row && a.column == b.column;
}

std::string_view bytesOf(const std::string& text, const cells::Cluster& c) {
  return std::string_view(text).substr(c.begin, c.end - c.begin);
}

// The columns the row shows, from `from` on, of a text `total` columns long
// on a row with `room` columns for text: between the marks, where text is
// cut off.
struct InView {
  bool cutBefore;
  bool cutAfter;
  int first;  // the first column of text shown
  int end;    // past the last
};

InView inView(int from, int total, int room) {
  const bool cutBefore = from > 0;
  const bool cutAfter = total - from > room;
  return {cutBefore, cutAfter, from + (cutBefore ? 1 : 0), from + room - (cutAfter ? 1 : 0)};
}

// Whether the cursor at column `at` is in view: on a column of text, or on
// the free one past the text's end.
bool holds(const InView& view, int at) {
  return at >= view.first && (view.cutAfter ? at < view.end : at <= view.end);
}

}  // namespace

LineView::Layout LineView::layOut(std::string text) const {
  Layout layout;
  layout.text = std::move(text);
  const std::string_view all(layout.text);
  layout.clusters = cells::split(all.substr(0, promptSize_), drawing_);
  layout.promptClusters = layout.clusters.size();
  // The line's clusters apart from the prompt's: a mark typed first must
  // not join the prompt's last character.
  for (cells::Cluster c : cells::split(all.substr(promptSize_), drawing_)) {
    c.begin += promptSize_;
    c.end += promptSize_;
    layout.clusters.push_back(c);
  }
  layout.places.assign(layout.clusters.size() + 1, Place{0, 0});
  layout.tails.assign(layout.clusters.size(), Tail{0, 0});
  const int columns = size_.columns;
  Place place{0, 0};
  // The terminal's own column as it draws, a character at a time: one that
  // takes no column stays with the one before it, even at the margin, and
  // one that does not fit goes to the next row, leaving its cluster's part
  // before it where it is.
  int drawn = 0;
  std::vector<cells::Drawn> characters;
  for (std::size_t k = 0; k < layout.clusters.size(); ++k) {
    cells::Cluster& cluster = layout.clusters[k];
    bool first = true;
    cells::drawnCharacters(all, cluster, characters);
    for (const cells::Drawn character : characters) {
      const bool pastTheMargin = character.width > 0 && place.column >= columns;
      const bool doesNotFit = character.width > 0 && place.column + character.width > columns;
      if (pastTheMargin || (doesNotFit && place.column > 0)) {
        place = {place.row + 1, 0};
        if (!first) layout.tails[k] = {character.offset, place.row};
      }
      if (first) {
        if (cluster.shown == cells::Shown::kTab) {
          cluster.width =
              std::min(cells::kTabStop - place.column % cells::kTabStop, columns - place.column);
        }
        layout.places[k] = place;
        first = false;
      }
      const int width = cluster.shown == cells::Shown::kTab ? cluster.width : character.width;
      place.column += width;
      if (width > 0) drawn = place.column;
    }
  }
  layout.endsAtTheMargin = drawn >= columns;
  if (place.column >= columns) place = {place.row + 1, 0};
  layout.places.back() = place;
  return layout;
}

void LineView::setSize(Size size) { size_ = {std::max(size.columns, 1), std::max(size.rows, 1)}; }

void LineView::layOutAt(Size size) {
  setSize(size);
  layout_ = layOut(std::move(layout_.text));
}

void LineView::toANewRow(std::string& out) {
  out += "\r\n";
  drawnWidth_ = 0;
}

bool LineView::onOneRow(const Layout& layout) const {
  return layout.places.back().row >= size_.rows;
}

void LineView::begin(std::string_view prompt, Size size, std::string& out) {
  setSize(size);
  promptSize_ = prompt.size();
  layout_ = layOut(std::string(prompt));
  cursor_ = layout_.clusters.size();
  oneRow_ = false;
  scrolledFrom_ = 0;
  drawnWidth_ = 0;
  drawAll(out);
}

void LineView::drawRun(const Layout& layout, std::size_t from, std::size_t to,
                       std::string& out) const {
  for (std::size_t k = from; k < to; ++k) {
    const cells::Cluster& cluster = layout.clusters[k];
    cells::appendShown(layout.text, cluster, cluster.width, out);
  }
}

void LineView::drawTail(const Layout& layout, std::size_t cluster, std::string& out) const {
  std::string whole;
  const cells::Cluster& c = layout.clusters[cluster];
  cells::appendShown(layout.text, c, c.width, whole);
  out.append(whole, layout.tails[cluster].offset, std::string::npos);
}

void LineView::drawFrom(std::size_t first, std::string& out) {
  const std::size_t end = layout_.clusters.size();
  if (cursorMoves_) out += kEraseBelow;
  if (marksPrompts_ && first == 0) {
    out += kPromptBegins;
    drawRun(layout_, 0, layout_.promptClusters, out);
    out += kTypingBegins;
    first = layout_.promptClusters;
  }
  drawRun(layout_, first, end, out);
  if (cursorMoves_ && layout_.endsAtTheMargin && first < end) out += kToTheNextRow;
  at_ = end;
}

LineView::Place LineView::placeOf(const Layout& layout, std::size_t cluster) const {
  // Past the margin a terminal that cannot move the cursor keeps it on the
  // row it filled: nothing took it to the next.
  if (!cursorMoves_ && cluster == layout.clusters.size() && layout.endsAtTheMargin) {
    return {layout.places.back().row - 1, size_.columns};
  }
  return layout.places[cluster];
}

void LineView::moveTo(const Layout& layout, std::size_t cluster, std::string& out) {
  if (cluster == at_) return;
  const Place from = placeOf(layout, at_);
  const Place to = placeOf(layout, cluster);
  std::size_t retyped = at_;
  // Where the cursor cannot move, it goes back only within its row, by a
  // carriage return, and on by the text.
  if (cluster < at_ || (from.row != to.row && cursorMoves_)) {
    const RowStart start = rowStart(layout, cluster, to.row);
    if (start.row < from.row) controlSequence(from.row - start.row, 'A', out);
    if (start.row > from.row) controlSequence(start.row - from.row, 'B', out);
    out += '\r';
    if (start.tail) drawTail(layout, start.first - 1, out);
    retyped = start.first;
  }
  // On, by the same text again, which the terminal advances over as it did.
  drawRun(layout, retyped, cluster, out);
  at_ = cluster;
}

LineView::RowStart LineView::rowStart(const Layout& layout, std::size_t cluster, int row) const {
  for (;;) {
    std::size_t first = cluster;
    while (first > 0 && layout.places[first - 1].row == row) --first;
    // A cluster that began on the row before: retyped whole from there,
    // where the cursor can go up, as a terminal that draws it whole may
    // have put all of it on this row.
    const bool cut =
        first > 0 && layout.tails[first - 1].offset > 0 && layout.tails[first - 1].row == row;
    if (!cut || !cursorMoves_) return {first, row, cut};
    cluster = first - 1;
    row = layout.places[cluster].row;
  }
}

void LineView::toTheFirstRow(const Layout& layout, std::string& out) {
  const int row = layout.places[at_].row;
  if (row > 0) controlSequence(row, 'A', out);
  out += '\r';
  at_ = 0;
}

void LineView::show(std::string_view line, std::size_t cursor, std::string& out) {
  std::string text(layout_.text, 0, promptSize_);
  text.append(line);
  Layout old = std::exchange(layout_, layOut(std::move(text)));
  const auto holding = std::partition_point(
      layout_.clusters.begin(), layout_.clusters.end(),
      [end = promptSize_ + cursor](const cells::Cluster& c) { return c.end <= end; });
  cursor_ = static_cast<std::size_t>(holding - layout_.clusters.begin());
  if (!cursorMoves_) {
    showWithoutMoving(old, out);
    return;
  }
  const bool wasOnOneRow = oneRow_;
  const bool nowOnOneRow = onOneRow(layout_);
  if (wasOnOneRow && nowOnOneRow) {
    drawRow(out);
  } else if (wasOnOneRow || nowOnOneRow) {
    // From one way of showing it to the other: the rows it stood on go.
    if (wasOnOneRow) {
      out += '\r';
    } else {
      toTheFirstRow(old, out);
    }
    drawAll(out);
  } else {
    drawChanged(old, firstChange(old), out);
  }
}

std::size_t LineView::firstChange(const Layout& old) const {
  const std::size_t common = std::min(old.clusters.size(), layout_.clusters.size());
  std::size_t first = 0;
  while (first < common &&
         bytesOf(old.text, old.clusters[first]) == bytesOf(layout_.text, layout_.clusters[first])) {
    ++first;
  }
  // A cluster that stands elsewhere than the old one did (it no longer fits
  // the row, or now does) is drawn from the one before it, whose place the
  // old and the new line share.
  while (first > 0 && !samePlace(old.places[first], layout_.places[first])) --first;
  return first;
}

void LineView::drawChanged(const Layout& old, std::size_t first, std::string& out) {
  // Up to where the old and the new agree the screen stands as it is.
  moveTo(old, first, out);
  if (first < old.clusters.size() || first < layout_.clusters.size()) drawFrom(first, out);
  const Place oldEnd = placeOf(old, old.clusters.size());
  const Place newEnd = placeOf(layout_, layout_.clusters.size());
  if (!cursorMoves_ && oldEnd.row == newEnd.row && oldEnd.column > newEnd.column) {
    // Spaces over what is left of the old line, and back to the row's start.
    out.append(static_cast<std::size_t>(oldEnd.column - newEnd.column), ' ');
    out += '\r';
    at_ = layout_.clusters.size();
    while (at_ > 0 && layout_.places[at_ - 1].row == newEnd.row) --at_;
  }
  moveTo(layout_, cursor_, out);
}

void LineView::showWithoutMoving(const Layout& old, std::string& out) {
  if (!oneRow_) {
    const std::size_t first = firstChange(old);
    if (drawableInPlace(old, first)) {
      drawChanged(old, first, out);
      return;
    }
    // The line no longer flows as drawn: on one row from here on, over the
    // row it stood on if that was its only one, below it if not.
    oneRow_ = true;
    const Place oldEnd = placeOf(old, old.clusters.size());
    if (placeOf(old, at_).row == 0 && oldEnd.row == 0) {
      drawnWidth_ = oldEnd.column;
    } else {
      toANewRow(out);
    }
  }
  drawRow(out);
}

bool LineView::cursorOnTheEndsRow() const {
  return placeOf(layout_, cursor_).row == placeOf(layout_, layout_.clusters.size()).row;
}

bool LineView::drawableInPlace(const Layout& old, std::size_t first) const {
  const Place here = placeOf(old, at_);
  const Place oldEnd = placeOf(old, old.clusters.size());
  const Place newEnd = placeOf(layout_, layout_.clusters.size());
  const bool reachable = first >= at_ || placeOf(old, first).row == here.row;
  // What is left of the old line past the new one can be covered with
  // spaces only on the new end's row, and the cursor goes back only within
  // that row.
  return reachable && oldEnd.row <= newEnd.row && cursorOnTheEndsRow();
}

void LineView::drawAll(std::string& out) {
  oneRow_ = cursorMoves_ ? onOneRow(layout_) : oneRow_ || !cursorOnTheEndsRow();
  if (!oneRow_) {
    at_ = 0;
    drawFrom(0, out);
    moveTo(layout_, cursor_, out);
    return;
  }
  if (cursorMoves_) {
    out += kEraseBelow;
    drawnWidth_ = 0;
  }
  drawRow(out);
}

void LineView::drawRow(std::string& out) {
  const std::vector<cells::Cluster>& clusters = layout_.clusters;
  // Columns as on a row without end: a Tab's stops are the line's own.
  std::vector<int> starts(clusters.size() + 1, 0);
  std::vector<int> widths(clusters.size(), 0);
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    widths[k] = clusters[k].shown == cells::Shown::kTab
                    ? cells::kTabStop - starts[k] % cells::kTabStop
                    : clusters[k].width;
    starts[k + 1] = starts[k] + widths[k];
  }
  const int room = std::max(size_.columns - 1, 1);
  const int total = starts.back();
  const int at = starts[cursor_];
  // From the prompt's first column whenever the cursor fits there; else
  // as it was while it holds the cursor, and around the cursor once not.
  if (holds(inView(0, total, room), at)) {
    scrolledFrom_ = 0;
  } else if (!holds(inView(scrolledFrom_, total, room), at)) {
    scrolledFrom_ = std::max(0, at - room / 2);
  }
  const InView view = inView(scrolledFrom_, total, room);
  std::string row;
  int drawn = 0;
  auto blank = [&](int columns) {
    row.append(static_cast<std::size_t>(columns), ' ');
    drawn += columns;
  };
  if (view.cutBefore) {
    row += '<';
    drawn = 1;
  }
  std::size_t cursorAt = std::string::npos;
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    const int begin = starts[k];
    const int end = begin + widths[k];
    if (k == cursor_) cursorAt = row.size();
    if (end <= view.first && begin < view.first) continue;
    if (begin >= view.end) break;
    // A wide character a mark or the row's end cuts is shown as spaces.
    if (begin < view.first) {
      blank(end - view.first);
    } else if (end > view.end) {
      blank(view.end - begin);
      break;
    } else {
      cells::appendShown(layout_.text, clusters[k], widths[k], row);
      drawn += widths[k];
    }
  }
  if (cursorAt == std::string::npos) cursorAt = row.size();
  if (view.cutAfter) {
    blank(view.end - scrolledFrom_ - drawn);
    row += '>';
    ++drawn;
  }
  out += '\r';
  out += row;
  if (drawnWidth_ > drawn) out.append(static_cast<std::size_t>(drawnWidth_ - drawn), ' ');
  out += '\r';
  out.append(row, 0, cursorAt);
  drawnWidth_ = drawn;
  rowCursorColumn_ = at - scrolledFrom_;
}

void LineView::resize(Size size, std::optional<int> column, std::string& out) {
  if (!cursorMoves_) {
    // The row as the terminal has it at its new width is not known: drawn
    // again below it.
    toANewRow(out);
    layOutAt(size);
    drawAll(out);
    return;
  }
  // Where the cursor stood, and where it stands now at a terminal that kept
  // its rows (clamped to the new width) or at one that flowed them again at
  // the new width as it does text.
  const Place before = oneRow_ ? Place{0, rowCursorColumn_} : layout_.places[at_];
  layOutAt(size);
  const Place kept{before.row, std::min(before.column, size_.columns - 1)};
  const Place flowed =
      oneRow_ ? Place{rowCursorColumn_ / size_.columns, rowCursorColumn_ % size_.columns}
              : layout_.places[at_];
  // The column the terminal reports tells the two apart; where both agree,
  // the terminal does as it was last seen to. Without an answer, or before
  // it was ever seen, the line is drawn from the lower of the two rows, so
  // that nothing the program wrote above it is erased.
  int up = std::min(kept.row, flowed.row);
  if (column && kept.column != flowed.column) {
    if (*column == flowed.column) {
      up = flowed.row;
      resizes_ = Resizes::kFlowingRows;
    }
    if (*column == kept.column) {
      up = kept.row;
      resizes_ = Resizes::kKeepingRows;
    }
  } else if (column && *column == kept.column && resizes_ != Resizes::kUnseen) {
    up = resizes_ == Resizes::kFlowingRows ? flowed.row : kept.row;
  }
  // kitty erases a marked prompt from its first row down, and puts the
  // cursor at the start of the row it stood on, counted from the prompt's:
  // column 0, where neither kind of terminal would have it.
  if (marksPrompts_ && !oneRow_ && column && *column == 0 && kept.column != 0 &&
      flowed.column != 0) {
    up = kept.row;
  }
  if (up > 0) controlSequence(up, 'A', out);
  out += '\r';
  drawAll(out);
}

void LineView::drawnAnew(const cells::Drawing& drawing, std::string& out) {
  if (oneRow_) {
    out += '\r';
  } else {
    toTheFirstRow(layout_, out);
  }
  drawing_ = drawing;
  layOutAt(size_);
  drawAll(out);
}

void LineView::drawAgainHere(Size size, std::string& out) {
  layOutAt(size);
  out += '\r';
  drawAll(out);
}

void LineView::clearScreen(std::string& out) {
  if (cursorMoves_) {
    out += kClearScreen;
  } else {
    toANewRow(out);
  }
  drawAll(out);
}

void LineView::leave(bool newLine, std::string& out) {
  showTaken(newLine, out);
  // What follows is the program's, or the shell's after a stop.
  if (marksPrompts_) out += kOutputBegins;
}

void LineView::showTaken(bool newLine, std::string& out) {
  const std::size_t end = layout_.clusters.size();
  // The line taken ends with a line end of its own, so that a terminal that
  // flows its rows again never joins it to what comes after it.
  if (oneRow_) {
    // The whole of it, never narrower than the row's part, over the row,
    // wrapped as the terminal wraps it.
    out += '\r';
    drawRun(layout_, 0, end, out);
    if (newLine) out += "\r\n";
    return;
  }
  moveTo(layout_, end, out);
  if (!newLine) return;
  if (cursorMoves_ && layout_.endsAtTheMargin && end > 0) {
    // The space that took the cursor past the margin marked the line's last
    // row as going on in the next, and only erasing that row takes the
    // mark away: the row written anew, the cursor left at its margin.
    const int last = layout_.places[end].row - 1;
    controlSequence(1, 'A', out);
    out += '\r';
    out += kEraseRow;
    const RowStart start = rowStart(layout_, end, last);
    if (start.row < last) {
      controlSequence(last - start.row, 'A', out);
      out += '\r';
    }
    drawRun(layout_, start.first, end, out);
  }
  out += "\r\n";
}

}  // namespace editor
