// The line being typed at a terminal, and what the editing keys do to it.
//
// The line is bytes, kept exactly as typed (UTF-8, or any byte a terminal
// sends); the cursor stands between two grapheme clusters (editor/text_cells.h),
// never inside one, so that moving and erasing take a letter with its
// marks, a syllable or an emoji sequence whole. A word is a run of clusters
// that begin with a letter, a mark or a digit.
//
// Cutting (to the end, the whole line, a word either side) keeps what went
// in one cut buffer, which putting back inserts at the cursor; erasing a
// character never touches it. The history holds the lines taken before,
// but lines of white space alone, at most kRemembered of them and only in
// memory; going back from the line being typed keeps it as the newest
// entry, so going forward again brings it back. A line holds at most
// kCapacity bytes: what would go past that is not taken.
#ifndef STUDENT_REGISTER_EDITOR_EDITED_LINE_H_
#define STUDENT_REGISTER_EDITOR_EDITED_LINE_H_

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_cells.h"

namespace editor {

class EditedLine {
 public:
  static constexpr std::size_t kCapacity = 1 << 16;
  static constexpr std::size_t kRemembered = 1000;

  const std::string& text() const { return text_; }
  // The byte offset of the cursor in text().
  std::size_t cursor() const { return cursor_; }

  // False when the line has no room for all of `bytes`, and takes none.
  bool insert(std::string_view bytes);
  void left();
  void right();
  void home() { cursor_ = 0; }
  void end() { cursor_ = text_.size(); }
  void wordLeft();
  void wordRight();

  void eraseBefore();  // Backspace
  void eraseUnder();   // Delete
  void cutToEnd();
  void cutAll();
  void cutWordBefore();
  void cutWordAfter();
  bool putBack();  // as insert()

  void earlier();
  void later();

  // Enter: the line as typed, remembered; the next line starts empty.
  std::string take();

 private:
  // The line's clusters, and the one the cursor stands before (all.size()
  // at the end).
  struct Clusters {
    std::vector<cells::Cluster> all;
    std::size_t atCursor;
  };
  Clusters clusters() const;
  // The cluster boundary before the cursor, or after it.
  std::size_t boundaryBefore() const;
  std::size_t boundaryAfter() const;
  std::size_t wordStartBefore() const;
  std::size_t wordEndAfter() const;
  void cut(std::size_t from, std::size_t to);
  // The bytes [from, to) taken out, the cursor where they were.
  void erase(std::size_t from, std::size_t to);
  void recall(std::size_t entry);

  std::string text_;
  std::size_t cursor_ = 0;
  std::string cutBuffer_;
  std::deque<std::string> history_;
  // The entry shown: history_.size() for the line being typed.
  std::size_t recalled_ = 0;
  std::string newest_;
};

}  // namespace editor

#endif  // STUDENT_REGISTER_EDITOR_EDITED_LINE_H_
