// What a console that speaks UTF-16 (Windows) hands over as it is typed at:
// one read of its own line editing at a time, each taken here as UTF-8
// text or as the end of input.
//
// The end of input is a read of nothing, or Ctrl-Z at the start of a line
// (the console's own way, as Ctrl-D at a POSIX terminal); what follows the
// Ctrl-Z in that read (its Enter) goes with it. Ctrl-Z anywhere else is a
// character like any other. Once the input has ended, it stays ended.
//
// Decided apart from the console's system calls, so that every system can
// test it.
#ifndef STUDENT_REGISTER_IO_CONSOLE_TYPING_H_
#define STUDENT_REGISTER_IO_CONSOLE_TYPING_H_

#include <string>
#include <string_view>

#include "io/utf8.h"

namespace io {

class ConsoleTyping {
 public:
  // Appends the text of one read to `typed`, or ends the input.
  void take(std::u16string_view read, std::string& typed);

  bool ended() const { return ended_; }

 private:
  utf8::FromUtf16 fromConsole_;
  bool atLineStart_ = true;
  bool ended_ = false;
};

}  // namespace io

#endif  // STUDENT_REGISTER_IO_CONSOLE_TYPING_H_
