// A POSIX terminal while a line is typed at it (editor/line_editor.h): its
// modes, its width, and the signals that come meanwhile.
//
// For its lifetime an EditingModes takes the terminal out of its own line
// mode: no echo, no line of its own, every byte as it comes (no CR
// translated, no eighth bit stripped, no Ctrl-V or Ctrl-O of its own), and
// no flow control, so that Ctrl-S cannot freeze the screen. Ctrl-C,
// Ctrl-\ and Ctrl-Z still give their signals. When it goes, the terminal is as it
// was found.
//
// The signals are held back but while the program waits for a key, so each
// one is answered between two keys, never in the middle of drawing:
//   - a resize (SIGWINCH) is told to the caller, and so is a continue
//     (SIGCONT) after a stop the program did not ask for, once the editor's
//     modes are taken again (the shell may have set its own);
//   - Ctrl-Z (SIGTSTP) is told to the caller, which then stop()s: the modes
//     as found for the stop, the editor's again once continued;
//   - Ctrl-C, Ctrl-\, a hang-up or a termination request are told to the
//     caller, which then endBy()s the signal: the terminal as found, and the
//     program ended by the signal as it would have been without the editor.
// A signal the program was started with ignored stays ignored.
#ifndef STUDENT_REGISTER_EDITOR_TERMINAL_H_
#define STUDENT_REGISTER_EDITOR_TERMINAL_H_

#include <cstddef>
#include <optional>

#include "editor/terminal_port.h"
#include "platform/platform.h"

namespace editor::terminal {

// Whether the terminal can be trusted to move its cursor: TERM names a
// terminal, and not "dumb". Nothing else of TERM is read.
bool cursorMoves();

// Whether the prompt may be marked (OSC 133): where the cursor moves, but
// at the Linux console, whose kernels before 4.19 showed what follows an
// OSC they do not know.
bool marksPrompts();

class EditingModes {
 public:
  explicit EditingModes(int fd);
  ~EditingModes();

  EditingModes(const EditingModes&) = delete;
  EditingModes& operator=(const EditingModes&) = delete;

  // Whether the terminal took the modes.
  bool taken() const { return taken_; }

  // The terminal's window (80 columns and 24 rows for what it does not
  // say).
  Size size() const;

  using Event = TerminalPort::Event;
  // Waits until a key is there to read or a signal has come.
  Event wait();

  // Whether the terminal is resized again within `milliseconds` (under a
  // second), as while its window is dragged; other signals wait for wait().
  bool resizedAgainWithin(int milliseconds);
  // Whether there is something to read within `milliseconds` (under a
  // second), the signals held back meanwhile.
  bool readableWithin(int milliseconds) const;

  // Stops the program as Ctrl-Z asks; returns once it is continued.
  void stop();
  // Ends the program by the signal that asked for its end.
  [[noreturn]] void endBy();

 private:
  bool takeModes();

  int fd_;
  // Whether the signals' actions and mask as found are saved, to be put
  // back when the modes go.
  bool signalsHeld_ = false;
  bool taken_ = false;
};

// The program's terminal, standard input and output, as the line editor's
// port: its modes an EditingModes for each line.
class ConsoleTerminal final : public TerminalPort {
 public:
  bool cursorMoves() const override { return terminal::cursorMoves(); }
  bool marksPrompts() const override { return terminal::marksPrompts(); }
  bool takeModes() override;
  void giveModesBack() override { modes_.reset(); }

  long readSome(char* buffer, std::size_t size) override { return input_.readSome(buffer, size); }
  bool writeAll(const char* data, std::size_t size) override {
    return output_.writeAll(data, size);
  }
  Size size() const override { return modes_->size(); }

  Event wait() override { return modes_->wait(); }
  bool resizedAgainWithin(int milliseconds) override {
    return modes_->resizedAgainWithin(milliseconds);
  }
  bool readableWithin(int milliseconds) override { return modes_->readableWithin(milliseconds); }
  void stop() override { modes_->stop(); }
  [[noreturn]] void endBy() override { modes_->endBy(); }

 private:
  platform::Input input_{0};
  platform::Output output_{1};
  std::optional<EditingModes> modes_;
};

}  // namespace editor::terminal

#endif  // STUDENT_REGISTER_EDITOR_TERMINAL_H_
