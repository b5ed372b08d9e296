// Line editing at a POSIX terminal, the program's own.
//
// Used only when standard input and standard output are both terminals;
// everywhere else (a pipe, a file, a Windows console with its own editing)
// the input is read as it comes. Each new line is typed under the editor:
//   - the keys are read as UTF-8 whatever the locale says, and those that
//     come as control sequences are known by what any common terminal sends
//     for them, whatever TERM says (editor/terminal_keys.h); a sequence that
//     means nothing to a line is dropped whole, none of its bytes typed;
//   - what they do to the line, and the history of this run, are
//     editor/edited_line.h's; the Emacs keys the manual page lists, and nothing
//     else (no command line, no prefix keys, no repeat counts);
//   - what the screen shows of the prompt and the line is editor/line_view.h's,
//     drawn in one write per read of keys, and again at once after a
//     resize, Ctrl-L, and a stop and continue. After a resize, once the
//     window has stopped changing, a terminal that can move its cursor is
//     asked where the cursor now is (CPR, with DA after it, which every
//     terminal answers, so that one that does not report costs one short
//     wait), which tells whether it flowed its rows again; one that does not
//     answer is not asked again. The first time the line holds a cluster
//     of a kind terminals draw their own ways (editor/text_cells.h), such a
//     terminal is asked the same once it has drawn the cluster at the start
//     of the cursor's row, and the first time, whether it joins clusters
//     (mode 2027, after the report, so that a terminal that knows no such
//     question and shows it does so past what was measured); the line is
//     then drawn again as measured. The answers are taken out of what is
//     read; keys typed meanwhile are kept, in order, and an answer that
//     comes too late is a sequence that means nothing.
// Tab is typed like any other character and separates items; Ctrl-V types
// the next key as itself. A key the line has no room for rings the bell.
// Ctrl-D on an empty line is the end of input; elsewhere it erases the
// character under the cursor. A line holds the bytes as typed: a byte that
// begins no well-formed character (a Latin-1 terminal, a stray byte) stays
// in it as it came.
//
// The prompt is handed to the editor, which draws it, so that it can draw
// the line around it. The terminal is in the editor's modes only while a
// line is typed (editor/terminal.h), and as it was found at any other time,
// when Ctrl-C or Ctrl-\ ends the program too. Keys typed ahead, past the
// end of a line, are kept for the next.
#ifndef STUDENT_REGISTER_EDITOR_LINE_EDITOR_H_
#define STUDENT_REGISTER_EDITOR_LINE_EDITOR_H_

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/edited_line.h"
#include "editor/line_view.h"
#include "editor/terminal_keys.h"
#include "editor/terminal_port.h"
#include "editor/text_cells.h"

namespace editor {

class LineEditor {
 public:
  // Whether the console is a terminal that the editor can serve.
  static bool suitsTheConsole();

  // The longest prompt the editor is handed; the program's are far shorter.
  static constexpr std::size_t kPromptCapacity = 256;

  // At the program's terminal, standard input and output.
  LineEditor();
  // At the terminal on the other side of `port`, which must outlive it.
  explicit LineEditor(TerminalPort& port);

  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  enum class Typed { kLine, kEnd, kFailed };

  // Shows `prompt` (cut to the capacity) and lets the user type one line,
  // which `line` then holds with its line feed; it stays valid until the
  // next call. kEnd at Ctrl-D on an empty line, kFailed when the terminal
  // cannot be read or drawn on.
  Typed nextLine(std::string_view prompt, std::string_view& line);

 private:
  enum class Outcome { kMoreKeys, kEnter, kEnd, kClearScreen };

  // Takes the keys read so far, up to the one that ends the line.
  Outcome takeKeys();
  Outcome takeCharacter(char32_t character, std::string_view bytes);
  Outcome takeKey(EditKey key);
  void takeAlt(char32_t character);
  // Into the line at the cursor, if it has room.
  void insert(std::string_view bytes);
  // A run of text typed together, whole where the line has room for it.
  void insertRun(std::string_view text);
  // Reads more keys; false at the end of input or on a fault.
  bool readKeys(long& got);
  // What the terminal answered.
  struct Answers {
    std::optional<int> column;  // of its cursor, from 0
    bool joinsClusters = false;
  };
  // Sends `questions`, the last of them DA, and waits a moment for the
  // answers; false from a terminal that does not say where its cursor is,
  // which is never asked again. Keys typed meanwhile are kept for
  // takeKeys().
  bool ask(std::string_view questions, Answers& answers);
  // Takes the terminal's replies out of the keys read; true once the last
  // has come.
  bool takeReplies(Answers& answers);
  // Measures how the terminal draws each kind of uncertain cluster in the
  // line that it has not yet been seen to draw, and draws the line again
  // over the row a measure wrote on; true when keys were typed meanwhile.
  bool measureClusters();
  // Sends what is drawn; false once the screen cannot be written.
  bool send();

  // The program's own terminal, where no other port was given.
  std::unique_ptr<TerminalPort> console_;
  TerminalPort* port_;
  EscapeSequence sequence_;
  EditedLine line_;
  LineView view_;
  bool literalNext_ = false;
  bool alt_ = false;
  // A key found the line full.
  bool full_ = false;
  // Whether the terminal may be asked where its cursor is.
  bool asking_;
  // How it draws clusters, as far as measured: the kinds measured, and
  // whether it was asked if it joins them.
  cells::Drawing terminalDraws_;
  unsigned measured_ = 0;
  bool modeAsked_ = false;
  // The keys read and not yet taken.
  std::array<char, 4096> keys_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::string drawing_;
  std::string taken_;
};

}  // namespace editor

#endif  // STUDENT_REGISTER_EDITOR_LINE_EDITOR_H_
