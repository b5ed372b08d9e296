// What a console that speaks UTF-16 (Windows) hands over as it is typed at:
// one read of its own line editing at a time, each taken here as UTF-8
// text or as the end of input, and given on to the input buffer as bytes.
//
// The end of input is a read of nothing, or Ctrl-Z at the start of a line
// (the console's own way, as Ctrl-D at a POSIX terminal), whatever follows
// it in that read. Ctrl-Z anywhere else is a character like any other. Once
// the input has ended it stays ended, and the console is never read again.
//
// Decided apart from the console's system calls, which come in as one
// callable, so that every system can test it.
#ifndef STUDENT_REGISTER_PLATFORM_CONSOLE_TYPING_H_
#define STUDENT_REGISTER_PLATFORM_CONSOLE_TYPING_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace platform {

class ConsoleTyping {
 public:
  // Gives at most `size` bytes of what was typed to `buffer`: the count, 0
  // once the input has ended, -1 when the console could not be read. Only
  // while nothing typed is waiting and the input goes on is the console
  // read, by `readConsole(std::u16string& read)`, which fills `read` with
  // one read and says whether it worked.
  template <typename ReadConsole>
  long give(char* buffer, std::size_t size, ReadConsole&& readConsole) {
    std::u16string read;
    while (typed_.empty() && !ended_) {
      read.clear();
      if (!readConsole(read)) return -1;
      take(read);
    }
    return giveTyped(buffer, size);
  }

 private:
  void take(std::u16string_view read);
  long giveTyped(char* buffer, std::size_t size);

  utf8::FromUtf16 fromConsole_;
  // Typed but not given yet: a read can bring more than the caller takes.
  std::string typed_;
  bool atLineStart_ = true;
  bool ended_ = false;
};

}  // namespace platform

#endif  // STUDENT_REGISTER_PLATFORM_CONSOLE_TYPING_H_
