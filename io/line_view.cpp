#include "io/line_view.h"

#include <algorithm>
#include <utility>

namespace io {
namespace {

void controlSequence(int count, char final, std::string& out) {
  out += "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += final;
}

constexpr std::string_view kEraseBelow = "\x1b[J";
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

}  // namespace

LineView::Layout LineView::layOut(std::string text) const {
  Layout layout;
  layout.text = std::move(text);
  const std::string_view all(layout.text);
  layout.clusters = cells::split(all.substr(0, promptSize_));
  // The line's clusters apart from the prompt's: a mark typed first must
  // not join the prompt's last character.
  for (cells::Cluster c : cells::split(all.substr(promptSize_))) {
    c.begin += promptSize_;
    c.end += promptSize_;
    layout.clusters.push_back(c);
  }
  layout.places.assign(layout.clusters.size() + 1, Place{0, 0});
  Place place{0, 0};
  // The terminal's own column as it draws: a character that takes none
  // stays with the one before it, even at the margin.
  int drawn = 0;
  for (std::size_t k = 0; k < layout.clusters.size(); ++k) {
    cells::Cluster& cluster = layout.clusters[k];
    const bool pastTheMargin = place.column >= columns_;
    const bool doesNotFit = cluster.width > 0 && place.column + cluster.width > columns_;
    if (pastTheMargin || (doesNotFit && place.column > 0)) place = {place.row + 1, 0};
    if (cluster.shown == cells::Shown::kTab) {
      cluster.width =
          std::min(cells::kTabStop - place.column % cells::kTabStop, columns_ - place.column);
    }
    layout.places[k] = place;
    place.column += cluster.width;
    if (cluster.width > 0) drawn = place.column;
  }
  layout.endsAtTheMargin = drawn >= columns_;
  if (place.column >= columns_) place = {place.row + 1, 0};
  layout.places.back() = place;
  return layout;
}

void LineView::begin(std::string_view prompt, int columns, std::string& out) {
  columns_ = std::max(columns, 1);
  promptSize_ = prompt.size();
  layout_ = layOut(std::string(prompt));
  cursor_ = layout_.clusters.size();
  at_ = 0;
  drawFrom(0, out);
}

void LineView::drawRun(const Layout& layout, std::size_t from, std::size_t to,
                       std::string& out) const {
  for (std::size_t k = from; k < to; ++k) {
    const cells::Cluster& cluster = layout.clusters[k];
    // A caret and its letter are two characters to the terminal, which
    // would break the row between them: spaces take it to the next row
    // first, as the terminal itself does for a wide character.
    if (k > from && cluster.shown == cells::Shown::kCaret &&
        layout.places[k].row > layout.places[k - 1].row) {
      const int drawnTo = layout.places[k - 1].column + layout.clusters[k - 1].width;
      if (drawnTo < columns_) out.append(static_cast<std::size_t>(columns_ - drawnTo), ' ');
    }
    cells::appendShown(layout.text, cluster, cluster.width, out);
  }
}

void LineView::drawFrom(std::size_t first, std::string& out) {
  const std::size_t end = layout_.clusters.size();
  if (cursorMoves_) out += kEraseBelow;
  drawRun(layout_, first, end, out);
  if (cursorMoves_ && layout_.endsAtTheMargin && first < end) out += kToTheNextRow;
  at_ = end;
}

LineView::Place LineView::placeOf(const Layout& layout, std::size_t cluster) const {
  // Past the margin a terminal that cannot move the cursor keeps it on the
  // row it filled: nothing took it to the next.
  if (!cursorMoves_ && cluster == layout.clusters.size() && layout.endsAtTheMargin) {
    return {layout.places.back().row - 1, columns_};
  }
  return layout.places[cluster];
}

void LineView::moveTo(const Layout& layout, std::size_t cluster, std::string& out) {
  if (cluster == at_) return;
  const Place from = placeOf(layout, at_);
  const Place to = placeOf(layout, cluster);
  std::size_t retyped = at_;
  if (cluster < at_ || (from.row != to.row && cursorMoves_)) {
    // A terminal that cannot move its cursor up keeps it where it is.
    if (to.row < from.row && !cursorMoves_) return;
    if (to.row < from.row) controlSequence(from.row - to.row, 'A', out);
    if (to.row > from.row) controlSequence(to.row - from.row, 'B', out);
    out += '\r';
    retyped = cluster;
    while (retyped > 0 && layout.places[retyped - 1].row == to.row) --retyped;
  }
  // On, by the same text again, which the terminal advances over as it did.
  drawRun(layout, retyped, cluster, out);
  at_ = cluster;
}

bool LineView::fromTheCursorsRow(const Layout& old, std::size_t first) const {
  const Place here = placeOf(old, at_);
  const Place oldEnd = placeOf(old, old.clusters.size());
  const Place newEnd = placeOf(layout_, layout_.clusters.size());
  const bool reachable = first >= at_ || placeOf(old, first).row == here.row;
  // What is left of the old line past the new one can be covered with
  // spaces only on the new end's row.
  return reachable && oldEnd.row <= newEnd.row;
}

void LineView::show(std::string_view line, std::size_t cursor, std::string& out) {
  std::string text(layout_.text, 0, promptSize_);
  text.append(line);
  Layout old = std::exchange(layout_, layOut(std::move(text)));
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
  const auto holding = std::partition_point(
      layout_.clusters.begin(), layout_.clusters.end(),
      [end = promptSize_ + cursor](const cells::Cluster& c) { return c.end <= end; });
  cursor_ = static_cast<std::size_t>(holding - layout_.clusters.begin());
  if (!cursorMoves_ && !fromTheCursorsRow(old, first)) {
    toANewRow(old, out);
    drawAll(out);
    return;
  }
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

void LineView::drawAll(std::string& out) {
  at_ = 0;
  drawFrom(0, out);
  moveTo(layout_, cursor_, out);
}

void LineView::toANewRow(const Layout& layout, std::string& out) {
  moveTo(layout, layout.clusters.size(), out);
  out += "\r\n";
}

void LineView::resize(int columns, std::string& out) {
  if (cursorMoves_) {
    // Back to the first row as the terminal drew them at the old width.
    const int row = layout_.places[at_].row;
    if (row > 0) controlSequence(row, 'A', out);
    out += '\r';
  } else {
    toANewRow(layout_, out);
  }
  layOutAt(columns);
  drawAll(out);
}

void LineView::layOutAt(int columns) {
  columns_ = std::max(columns, 1);
  layout_ = layOut(std::move(layout_.text));
}

void LineView::drawAgainHere(int columns, std::string& out) {
  layOutAt(columns);
  out += '\r';
  drawAll(out);
}

void LineView::clearScreen(std::string& out) {
  if (cursorMoves_) {
    out += kClearScreen;
  } else {
    toANewRow(layout_, out);
  }
  drawAll(out);
}

void LineView::leave(bool newLine, std::string& out) {
  moveTo(layout_, layout_.clusters.size(), out);
  // A line that reached the margin has the cursor on the row below already.
  if (newLine && !(cursorMoves_ && layout_.endsAtTheMargin)) out += "\r\n";
}

}  // namespace io
