// A terminal of the test's own on the other side of the line editor's port:
// libvterm (the engine of Neovim's and Vim's terminals) draws every byte
// the editor writes, and answers its questions (where the cursor is, what
// terminal this is, a mode's state) from its own state, as a terminal does.
// The keys typed, the resizes and which answers it gives are the test's.
//
// At a resize it keeps its rows (it does not flow them again), and it draws
// each character of a cluster as xterm does: a ZWJ family in six
// columns, a flag in two, a thumb with a skin tone in four, कि in two.
//
// The editor reads what was typed; once nothing is left, the next step the
// test gave runs (it may look at the screen, type, resize), and once no step
// is left, the input ends.
#ifndef STUDENT_REGISTER_TESTS_VTERM_TERMINAL_H_
#define STUDENT_REGISTER_TESTS_VTERM_TERMINAL_H_

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/terminal_port.h"
#include "platform/utf8.h"

class VtermTerminal final : public editor::TerminalPort {
 public:
  // Which of the questions it answers: all, only what terminal it is (DA),
  // or none at all.
  enum class Answers { kAll, kAttributesOnly, kNone };

  struct Place {
    int row;
    int column;
    bool operator==(const Place& other) const { return row == other.row && column == other.column; }
  };

  VtermTerminal(int columns, int rows, bool cursorMoves = true)
      : vterm_(vterm_new(rows, columns)), cursorMoves_(cursorMoves) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermTerminal() override { vterm_free(vterm_); }
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  // Keys the editor reads next.
  void type(std::string_view keys) { input_ += keys; }
  // Keys that come `milliseconds` after the editor next waits for any.
  void typeAfter(int milliseconds, std::string_view keys) {
    late_ = keys;
    lateIn_ = milliseconds;
  }
  // The window made each of `sizes` in turn, closer together than the
  // editor waits for a window to settle, as a person drags it.
  void resize(const std::vector<Size>& sizes) {
    resizes_.insert(resizes_.end(), sizes.begin(), sizes.end());
  }
  // A step to run when the editor waits with nothing to read.
  void then(std::function<void(VtermTerminal&)> step) { steps_.push_back(std::move(step)); }
  // Bytes drawn as if the program had written them (its output before a
  // prompt).
  void draw(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  Answers answers = Answers::kAll;
  // Whether a resize erases a marked prompt (OSC 133 A, until C) from its
  // first row down and puts the cursor at the start of the row it stood
  // on, counted from the prompt's, as kitty does.
  bool erasesMarkedPrompt = false;
  // The state it reports of mode 2027 (whether it joins clusters), where
  // libvterm's 0 (not known) is not what is tried.
  std::optional<int> joinsClusters;

  // The screen's rows, each as text, blanks (and spaces) at the end left
  // out.
  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (int row = 0; row < size().rows; ++row) all.push_back(rowText(row));
    return all;
  }
  std::string rowText(int row) const {
    std::string text;
    std::size_t kept = 0;
    for (int column = 0; column < size().columns;) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      const std::string drawn = cellText(cell);
      text += drawn.empty() ? " " : drawn;
      if (!drawn.empty() && drawn != " ") kept = text.size();
      column += std::max<int>(cell.width, 1);
    }
    text.resize(kept);
    return text;
  }
  // The columns of what begins at `place`: 2 for a wide character.
  int widthAt(Place place) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{place.row, place.column}, &cell);
    return cell.width;
  }
  // What one cell holds: its characters, or nothing.
  std::string cellAt(Place place) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{place.row, place.column}, &cell);
    return cellText(cell);
  }
  Place cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return {pos.row, pos.col};
  }
  // Every byte the editor wrote, and how often `bytes` came in it.
  const std::string& written() const { return written_; }
  int count(std::string_view bytes) const {
    int found = 0;
    for (std::size_t at = written_.find(bytes); at != std::string::npos;
         at = written_.find(bytes, at + bytes.size())) {
      ++found;
    }
    return found;
  }
  int modesTaken() const { return modesTaken_; }
  // Whether a resize has pushed rows off the top of the screen: what stood
  // there is gone, where no program can know it.
  bool rowsPushedOff() const { return rowsPushedOff_; }

  static std::string cellText(const VTermScreenCell& cell) {
    std::string text;
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
      if (cell.chars[k] == static_cast<std::uint32_t>(-1)) break;  // a wide one's second cell
      platform::utf8::append(cell.chars[k], text);
    }
    return text;
  }

  // The port.
  bool cursorMoves() const override { return cursorMoves_; }
  // libvterm shows nothing of them.
  bool marksPrompts() const override { return cursorMoves_; }
  bool takeModes() override {
    ++modesTaken_;
    return true;
  }
  void giveModesBack() override {}
  long readSome(char* buffer, std::size_t size) override {
    const std::size_t given = std::min(size, input_.size());
    std::memcpy(buffer, input_.data(), given);
    input_.erase(0, given);
    return static_cast<long>(given);
  }
  bool writeAll(const char* data, std::size_t size) override {
    written_.append(data, size);
    // Where a prompt's mark comes, the cursor stands at the prompt's start.
    std::string_view rest(data, size);
    for (std::size_t mark; (mark = rest.find("\x1b]133;")) != std::string_view::npos;) {
      vterm_input_write(vterm_, rest.data(), mark);
      if (rest.substr(mark).rfind("\x1b]133;A", 0) == 0) promptRow_ = cursor().row;
      if (rest.substr(mark).rfind("\x1b]133;C", 0) == 0) promptRow_.reset();
      vterm_input_write(vterm_, rest.data() + mark, 1);
      rest.remove_prefix(mark + 1);
    }
    vterm_input_write(vterm_, rest.data(), rest.size());
    answer();
    return true;
  }
  Size size() const override {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vterm_, &rows, &columns);
    return {columns, rows};
  }
  Event wait() override {
    comeLate(lateIn_);
    while (input_.empty() && resizes_.empty() && !steps_.empty()) {
      const std::function<void(VtermTerminal&)> step = std::move(steps_.front());
      steps_.pop_front();
      step(*this);
    }
    if (input_.empty() && !resizes_.empty()) {
      nextSize();
      return Event::kResized;
    }
    return Event::kKeys;
  }
  bool resizedAgainWithin(int /*milliseconds*/) override {
    if (resizes_.empty()) return false;
    nextSize();
    return true;
  }
  bool readableWithin(int milliseconds) override {
    comeLate(milliseconds);
    return !input_.empty();
  }
  void stop() override {}
  [[noreturn]] void endBy() override { std::abort(); }

 private:
  // The window made the next size, as a terminal that keeps its rows does
  // it: each row cut to the new width, the cursor's row kept in view (the
  // rows above it go first), the cursor held to the new margin. Drawn anew
  // on a new screen, as libvterm's own resize can leave its cursor above
  // the screen when the rows below the cursor are written.
  void nextSize() {
    const Size next = resizes_.front();
    resizes_.pop_front();
    const Size old = size();
    const Place at = cursor();
    const int gone = std::max(0, at.row - (next.rows - 1));
    rowsPushedOff_ = rowsPushedOff_ || gone > 0;
    VTerm* fresh = vterm_new(next.rows, next.columns);
    vterm_set_utf8(fresh, 1);
    VTermScreen* freshScreen = vterm_obtain_screen(fresh);
    vterm_screen_reset(freshScreen, 1);
    std::string drawing;
    for (int row = gone; row < old.rows && row - gone < next.rows; ++row) {
      drawing += "\x1b[" + std::to_string(row - gone + 1) + "H";
      for (int column = 0; column < old.columns;) {
        const std::string cell = cellAt({row, column});
        const int width = std::max(widthAt({row, column}), 1);
        if (column + width > next.columns) break;
        drawing += cell.empty() ? "\x1b[C" : cell;
        column += width;
      }
    }
    drawing += "\x1b[" + std::to_string(at.row - gone + 1) + ";" +
               std::to_string(std::min(at.column, next.columns - 1) + 1) + "H";
    if (erasesMarkedPrompt && promptRow_) {
      const int prompt = std::max(0, *promptRow_ - gone);
      drawing += "\x1b[" + std::to_string(prompt + 1) + "H\x1b[J\x1b[" +
                 std::to_string(std::min(prompt + at.row - *promptRow_, next.rows - 1) + 1) + "H";
      promptRow_ = prompt;
    } else if (promptRow_) {
      promptRow_ = std::max(0, *promptRow_ - gone);
    }
    vterm_input_write(fresh, drawing.data(), drawing.size());
    vterm_free(vterm_);
    vterm_ = fresh;
    screen_ = freshScreen;
  }

  // The late keys, where they come within `milliseconds`; else that much
  // nearer.
  void comeLate(int milliseconds) {
    if (late_.empty()) return;
    lateIn_ -= milliseconds;
    if (lateIn_ > 0) return;
    input_ += late_;
    late_.clear();
  }

  // What libvterm answers, as far as this terminal gives answers.
  void answer() {
    char buffer[256];
    std::string replies;
    for (std::size_t got; (got = vterm_output_read(vterm_, buffer, sizeof buffer)) > 0;) {
      replies.append(buffer, got);
    }
    for (std::size_t at = 0; at < replies.size();) {
      const std::size_t end = replies.find_first_of("Rcy", at);
      std::string reply = replies.substr(at, end - at + 1);
      at = end + 1;
      const char final = reply.back();
      if (answers == Answers::kNone || (answers == Answers::kAttributesOnly && final != 'c')) {
        continue;
      }
      if (final == 'y' && joinsClusters && reply.rfind("\x1b[?2027;", 0) == 0) {
        reply = "\x1b[?2027;" + std::to_string(*joinsClusters) + "$y";
      }
      input_ += reply;
    }
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursorMoves_;
  std::string input_;
  std::string late_;
  int lateIn_ = 0;
  std::deque<Size> resizes_;
  std::deque<std::function<void(VtermTerminal&)>> steps_;
  std::string written_;
  int modesTaken_ = 0;
  bool rowsPushedOff_ = false;
  // The row of the marked prompt in force.
  std::optional<int> promptRow_;
};

#endif  // STUDENT_REGISTER_TESTS_VTERM_TERMINAL_H_
