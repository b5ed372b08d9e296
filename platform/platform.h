// The few system calls the console needs, and the one the register's
// memory asks, one implementation per system (platform_posix.cpp,
// platform_windows.cpp), chosen by the build. Nothing else in the program
// names a system header.
//
// A descriptor is the C runtime's number for an open end: 0 and 1 for the
// console's input and output. Each call hides what the system makes a
// caller retry: an interrupted call is made again, and an end that would
// block (a non-blocking descriptor) is waited for. What is left is a fault,
// reported as such; nothing is ever written to standard error.
//
// Bytes pass unchanged through pipes and files on every system: no line end
// is translated and no byte ends the input. A Windows console speaks UTF-16,
// so there the text typed is handed on as UTF-8 and the text shown is taken
// as UTF-8, whatever the console's code page; Ctrl-Z at the start of a line
// (then Enter) is the end of input there, as Ctrl-D is at a POSIX terminal.
#ifndef STUDENT_REGISTER_PLATFORM_PLATFORM_H_
#define STUDENT_REGISTER_PLATFORM_PLATFORM_H_

#include <cstddef>
#ifdef _WIN32
#include "platform/console_typing.h"
#include "platform/utf8.h"
#endif

namespace platform {

// Whether `fd` is a terminal (a console) rather than a pipe or a file.
bool isTerminal(int fd);

class Input {
 public:
  explicit Input(int fd) : fd_(fd) {}

  // Reads what is there now, at most `size` bytes, waiting until there is
  // something: the count read, 0 at the end of input, -1 on a fault. A
  // terminal that has hung up is a fault, not the end of input.
  long readSome(char* buffer, std::size_t size);

 private:
  int fd_;
#ifdef _WIN32
  long readConsole(void* console, char* buffer, std::size_t size);

  ConsoleTyping typing_;
#endif
};

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}

  // Writes all `size` bytes, continuing short writes; false on a fault,
  // after which an unknown part may have been written.
  bool writeAll(const char* data, std::size_t size);

 private:
  int fd_;
#ifdef _WIN32
  utf8::ToUtf16 toConsole_;
#endif
};

// The console's settings for the run: on Windows its own line editing (with
// echo) at a console; elsewhere nothing to change. Whatever it changed is
// put back when it goes.
class ConsoleSettings {
 public:
  ConsoleSettings();
  // Out of line on every system, as on Windows it puts the console back.
  ~ConsoleSettings();  // NOLINT(performance-trivially-destructible)

  ConsoleSettings(const ConsoleSettings&) = delete;
  ConsoleSettings& operator=(const ConsoleSettings&) = delete;

#ifdef _WIN32

 private:
  unsigned long foundInputMode_ = 0;
  bool changed_ = false;
#endif
};

// Asks that the `bytes` at `memory`, a large block of the register's, be
// kept on huge pages where the system can (Linux's transparent huge pages,
// when set to madvise or always), so that a walk over them misses the TLB
// less. Only advice: where the system has no such call, or says no,
// nothing changes.
void preferHugePages(void* memory, std::size_t bytes);

}  // namespace platform

#endif  // STUDENT_REGISTER_PLATFORM_PLATFORM_H_
