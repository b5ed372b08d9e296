// What the line editor needs of the terminal it edits at, and nothing more:
// its modes for the length of a line, the keys it sends, the bytes it is
// drawn with, its window, and the signals that come meanwhile. The
// program's terminal is one side of it (editor/terminal.h's ConsoleTerminal,
// standard input and output); a test or a fuzzer may put a terminal of its
// own on the other.
//
// A port promises what the console's system calls do: a read gives what
// is there (0 at the end of input, -1 on a fault), a write all of it or
// false, and every wait ends by a key, a signal or its time.
#ifndef STUDENT_REGISTER_EDITOR_TERMINAL_PORT_H_
#define STUDENT_REGISTER_EDITOR_TERMINAL_PORT_H_

#include <cstddef>

namespace editor {

namespace terminal {
// A terminal's window.
struct Size {
  int columns;
  int rows;
};
}  // namespace terminal

class TerminalPort {
 public:
  using Size = terminal::Size;
  // What a wait ended by: keys to read, or a signal: the window resized,
  // the program continued after a stop it did not ask for, Ctrl-Z, or an
  // end asked for (Ctrl-C, Ctrl-\, a hang-up, a termination request).
  enum class Event { kKeys, kResized, kContinued, kStopAsked, kEndAsked };

  virtual ~TerminalPort() = default;

  // Whether the terminal can be trusted to move its cursor.
  virtual bool cursorMoves() const = 0;
  // Whether the prompt may be marked as shells mark theirs (OSC 133), which
  // a terminal that does not know the marks shows nothing of.
  virtual bool marksPrompts() const = 0;
  // Takes the editing modes for a line; false where the terminal refuses.
  virtual bool takeModes() = 0;
  // The modes as found, once the line is typed.
  virtual void giveModesBack() = 0;

  virtual long readSome(char* buffer, std::size_t size) = 0;
  virtual bool writeAll(const char* data, std::size_t size) = 0;
  virtual Size size() const = 0;

  // As terminal::EditingModes has them (editor/terminal.h).
  virtual Event wait() = 0;
  virtual bool resizedAgainWithin(int milliseconds) = 0;
  virtual bool readableWithin(int milliseconds) = 0;
  virtual void stop() = 0;
  [[noreturn]] virtual void endBy() = 0;
};

}  // namespace editor

#endif  // STUDENT_REGISTER_EDITOR_TERMINAL_PORT_H_
