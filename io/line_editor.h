// Line editing at a terminal, through libedit.
//
// Used only when standard input and standard output are both terminals and
// TERM names a terminal that can do more than print (set, and not "dumb");
// everywhere else the input is read as it comes, with no control sequence
// written. At a terminal each new line is typed under the editor: the arrow
// keys, Home and End move, Ctrl or Alt with Left and Right go a word,
// Backspace and Delete erase, the usual Emacs control keys work, and Up and
// Down bring back earlier lines of this run. The keys are known by what any
// common terminal sends for them, whatever TERM says (io/terminal_keys.h);
// a key that means nothing to a line is dropped whole. The history lives in
// memory only; no file is read or written.
//
// Text. The editor reads the keys through this class, which decodes them as
// UTF-8 whatever the locale says, and the line it hands back is UTF-8 again,
// byte for byte as typed. So that the editor moves over, erases and measures
// whole characters (a wide one takes two columns), the program's character
// type is made a UTF-8 one when the environment's is not; nothing else of
// the locale changes, and nothing in the program reads numbers by it. A byte
// that begins no well-formed character (a Latin-1 terminal, a stray byte)
// stands in the line as a character of its own and leaves it as the same
// byte: nothing typed is dropped. Tab is typed like any other character, as
// without the editor, and separates items; nothing is ever completed.
//
// The prompt is handed to the editor, which writes it, so that it can redraw
// the line around it. Ctrl-D on an empty line is the end of input; elsewhere
// it deletes the character under the cursor. The terminal is put back as it
// was found whenever the editor returns, and when Ctrl-C or Ctrl-\ ends the
// program in the middle of a line.
#ifndef STUDENT_REGISTER_IO_LINE_EDITOR_H_
#define STUDENT_REGISTER_IO_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "io/platform.h"
#include "io/terminal_keys.h"

struct editline;
struct historyW;

namespace io {

class LineEditor {
 public:
  // Whether the console is a terminal that the editor can serve.
  static bool suitsTheConsole();

  // The longest prompt the editor is handed; the program's are far shorter.
  static constexpr std::size_t kPromptCapacity = 256;

  LineEditor();
  ~LineEditor();

  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Whether the editor could be set up; if not, the console is read plainly.
  bool ready() const { return editor_ != nullptr && history_ != nullptr; }

  enum class Typed { kLine, kEnd, kFailed };

  // Shows `prompt` (cut to the capacity) and lets the user type one line,
  // which `line` then holds with its line feed; it stays valid until the
  // next call. kEnd at Ctrl-D on an empty line, kFailed when the terminal
  // cannot be read.
  Typed nextLine(std::string_view prompt, std::string_view& line);

 private:
  static LineEditor& of(editline* editor);
  static char* promptOf(editline* editor);
  static int readKey(editline* editor, wchar_t* key);

  // The next key for the editor: 1, or 0 at the end of input, -1 on a fault.
  int nextKey(wchar_t& key);
  // The next character typed, the same way.
  int nextCharacter(wchar_t& character);
  // What the editor is handed for `character`, once its sequence is known.
  void take(wchar_t character);

  editline* editor_;
  historyW* history_;
  char prompt_[kPromptCapacity] = {};
  platform::Input terminal_{0};
  // Bytes read from the terminal that make no whole character yet.
  char pending_[4] = {};
  std::size_t pendingCount_ = 0;
  EscapeSequence sequence_;
  bool literalNext_ = false;
  // Keys for the editor that the terminal's bytes came to.
  std::wstring queued_;
  std::string line_;
};

}  // namespace io

#endif  // STUDENT_REGISTER_IO_LINE_EDITOR_H_
