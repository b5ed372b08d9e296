#include "io/line_editor.h"

#include <histedit.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace io {
namespace {

constexpr int kHistoryLines = 1000;

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// Ctrl-D: the end of input on an empty line, else the character under the
// cursor goes. The editor's own binding also writes "^D" at the end, which
// the terminal without the editor never shows.
unsigned char endOrDelete(editline* editor, int /*key*/) {
  const LineInfo* line = el_line(editor);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_ERROR;
  el_cursor(editor, 1);
  el_deletestr(editor, 1);
  return CC_REFRESH;
}

}  // namespace

bool LineEditor::suitsTheConsole() {
  const char* terminal = std::getenv("TERM");
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1 && terminal != nullptr &&
         *terminal != '\0' && std::strcmp(terminal, "dumb") != 0;
}

// The editor's own messages, had it any, would go to standard output too.
LineEditor::LineEditor()
    : editor_(el_init("student_register", stdin, stdout, stdout)), history_(history_init()) {
  if (!ready()) return;
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistoryLines);
  el_set(editor_, EL_EDITOR, "emacs");
  // The wide call keeps the name and the help text as given; the narrow one
  // copies them and never frees the copies.
  el_wset(editor_, EL_ADDFN, L"end-or-delete", L"End of input or delete", &endOrDelete);
  el_set(editor_, EL_BIND, "^D", "end-or-delete", nullptr);
  // Its handlers give the terminal back before Ctrl-C or Ctrl-\ ends the run.
  el_set(editor_, EL_SIGNAL, 1);
  el_set(editor_, EL_HIST, history, history_);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_PROMPT, &LineEditor::promptOf);
}

LineEditor::~LineEditor() {
  if (editor_ != nullptr) el_end(editor_);
  if (history_ != nullptr) history_end(history_);
}

LineEditor::Typed LineEditor::nextLine(std::string_view prompt, std::string_view& line) {
  const std::size_t kept = std::min(prompt.size(), kPromptCapacity - 1);
  std::copy_n(prompt.data(), kept, prompt_);
  prompt_[kept] = '\0';
  int count = 0;
  const char* typed = el_gets(editor_, &count);
  if (typed == nullptr) return count < 0 ? Typed::kFailed : Typed::kEnd;
  line = std::string_view(typed, static_cast<std::size_t>(count));
  if (!isBlank(line)) {
    HistEvent event;
    history(history_, &event, H_ENTER, typed);
  }
  return Typed::kLine;
}

char* LineEditor::promptOf(editline* editor) {
  void* self = nullptr;
  el_get(editor, EL_CLIENTDATA, &self);
  return static_cast<LineEditor*>(self)->prompt_;
}

}  // namespace io
