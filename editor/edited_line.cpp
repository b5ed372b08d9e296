/*
 * Carries out the editing keys on one byte string and a byte offset into it. Moves and erasures
 * split the text into clusters afresh and take their new offset from a cluster's edge, so no
 * cached boundaries can go stale. Changes to the text go through insert and erase, which set the
 * cursor right afterwards, or through recall and take, which replace the whole line.
 */
#include "editor/edited_line.h"

#include <algorithm>
#include <vector>

#include "editor/text_cells.h"

namespace editor {
namespace {

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

}  // namespace

EditedLine::Clusters EditedLine::clusters() const {
  Clusters parts{cells::split(text_), 0};
  // Finds the first cluster that ends past the cursor. With clusters [0,1), [1,3), [3,4) and the
  // cursor at 3, two end at or before it, so atCursor is 2; at 4 it is 3, the size of the list.
  const auto holding =
      std::partition_point(parts.all.begin(), parts.all.end(),
                           [this](const cells::Cluster& c) { return c.end <= cursor_; });
  parts.atCursor = static_cast<std::size_t>(holding - parts.all.begin());
  return parts;
}

bool EditedLine::insert(std::string_view bytes) {
  // The subtraction cannot wrap: text grows only here, and recalled lines passed this check when
  // typed.
  if (bytes.size() > kCapacity - text_.size()) return false;
  text_.insert(cursor_, bytes);
  cursor_ += bytes.size();
  // A character can join the cluster after it (a second regional
  // indicator, a Hangul vowel): the cursor goes after the whole of it.
  if (cursor_ < text_.size()) {
    const Clusters parts = clusters();
    const cells::Cluster& holding = parts.all[parts.atCursor];
    if (holding.begin < cursor_) cursor_ = holding.end;
  }
  return true;
}

std::size_t EditedLine::boundaryBefore() const {
  if (cursor_ == 0) return 0;
  const Clusters parts = clusters();
  return parts.all[parts.atCursor - 1].begin;
}

std::size_t EditedLine::boundaryAfter() const {
  if (cursor_ == text_.size()) return cursor_;
  const Clusters parts = clusters();
  return parts.all[parts.atCursor].end;
}

std::size_t EditedLine::wordStartBefore() const {
  const Clusters parts = clusters();
  // In "ab  cd" with the cursor at 4, the first loop steps back over the spaces to 2, the second
  // over the letters to 0.
  std::size_t at = parts.atCursor;
  while (at > 0 && !parts.all[at - 1].word) --at;
  while (at > 0 && parts.all[at - 1].word) --at;
  return at == parts.all.size() ? text_.size() : parts.all[at].begin;
}

std::size_t EditedLine::wordEndAfter() const {
  const Clusters parts = clusters();
  std::size_t at = parts.atCursor;
  while (at < parts.all.size() && !parts.all[at].word) ++at;
  while (at < parts.all.size() && parts.all[at].word) ++at;
  return at == parts.all.size() ? text_.size() : parts.all[at].begin;
}

void EditedLine::left() { cursor_ = boundaryBefore(); }
void EditedLine::right() { cursor_ = boundaryAfter(); }
void EditedLine::wordLeft() { cursor_ = wordStartBefore(); }
void EditedLine::wordRight() { cursor_ = wordEndAfter(); }

void EditedLine::erase(std::size_t from, std::size_t to) {
  text_.erase(from, to - from);
  cursor_ = from;
  // What is left on either side may join (a regional indicator and the one
  // after it, a letter and a mark): the cursor goes before what they make.
  const Clusters parts = clusters();
  if (parts.atCursor < parts.all.size()) {
    cursor_ = std::min(cursor_, parts.all[parts.atCursor].begin);
  }
}

void EditedLine::eraseBefore() { erase(boundaryBefore(), cursor_); }

void EditedLine::eraseUnder() { erase(cursor_, boundaryAfter()); }

void EditedLine::cut(std::size_t from, std::size_t to) {
  // An empty cut leaves the earlier cut text in place for putBack.
  if (from == to) return;
  cutBuffer_.assign(text_, from, to - from);
  erase(from, to);
}

void EditedLine::cutToEnd() { cut(cursor_, text_.size()); }
void EditedLine::cutAll() { cut(0, text_.size()); }
void EditedLine::cutWordBefore() { cut(wordStartBefore(), cursor_); }
void EditedLine::cutWordAfter() { cut(cursor_, wordEndAfter()); }
bool EditedLine::putBack() { return insert(cutBuffer_); }

void EditedLine::recall(std::size_t entry) {
  // Saved only on leaving the typed line; edits to a recalled entry are lost on moving on, and the
  // history keeps its own text.
  if (recalled_ == history_.size()) newest_ = text_;
  recalled_ = entry;
  text_ = entry == history_.size() ? newest_ : history_[entry];
  cursor_ = text_.size();
}

void EditedLine::earlier() {
  if (recalled_ > 0) recall(recalled_ - 1);
}

void EditedLine::later() {
  if (recalled_ < history_.size()) recall(recalled_ + 1);
}

std::string EditedLine::take() {
  std::string line;
  line.swap(text_);
  cursor_ = 0;
  newest_.clear();
  if (!isBlank(line)) {
    if (history_.size() == kRemembered) history_.pop_front();
    history_.push_back(line);
  }
  // Set after the history has changed, since its size now marks the new empty line.
  recalled_ = history_.size();
  return line;
}

}  // namespace editor
