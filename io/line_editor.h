// Line editing at a terminal, through libedit.
//
// Used only when standard input and standard output are both terminals and
// TERM names a terminal that can do more than print (set, and not "dumb");
// everywhere else the input is read as it comes, with no control sequence
// written. At a terminal each new line is typed under the editor: the arrow
// keys, Home and End move, Backspace and Delete erase, the usual Emacs
// control keys work, and Up and Down bring back earlier lines of this run.
// The history lives in memory only; no file is read or written.
//
// The prompt is handed to the editor, which writes it, so that it can redraw
// the line around it. Ctrl-D on an empty line is the end of input. The
// terminal is put back as it was found whenever the editor returns, and when
// Ctrl-C or Ctrl-\ ends the program in the middle of a line.
#ifndef STUDENT_REGISTER_IO_LINE_EDITOR_H_
#define STUDENT_REGISTER_IO_LINE_EDITOR_H_

#include <cstddef>
#include <string_view>

struct editline;
struct history;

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
  // which `line` then holds with its line feed; the editor keeps it until the
  // next call. kEnd at Ctrl-D on an empty line, kFailed when the terminal
  // cannot be read.
  Typed nextLine(std::string_view prompt, std::string_view& line);

 private:
  static char* promptOf(editline* editor);

  editline* editor_;
  history* history_;
  char prompt_[kPromptCapacity] = {};
};

}  // namespace io

#endif  // STUDENT_REGISTER_IO_LINE_EDITOR_H_
