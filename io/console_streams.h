// The console's own stream buffers over the process's standard input and
// output, and the scope in which std::cin and std::cout use them.
//
// Output. Bytes are gathered in the buffer and leave in one write() at each
// flush (and only when a text outgrows the buffer, which no prompt does, in
// more than one). A short write is continued, an interrupted one retried, and
// a non-blocking descriptor that is full is waited for with poll(): nothing
// written is ever lost.
//
// Input. Each refill is one read() of what the terminal or the pipe has now
// (a terminal gives one line), so no entry waits for more than it needs.
// Interrupted reads are retried and a non-blocking descriptor with nothing in
// it is waited for. A read of no bytes is the end of input.
//
// Faults. Any other error of read() or write() marks the stream the buffer
// serves with badbit; from then on the buffer transfers nothing. The input
// buffer also reports the end of input, so callers see a read error as the
// end of input with badbit beside it. No exception leaves a buffer and
// nothing is written anywhere else: the console's callers answer the state.
//
// What a terminal is shown. A control character written there is a command
// to the terminal, so when standard output is one, each control character
// in what the program writes other than the line feed (bytes below 0x20,
// 0x7F, U+0080 to U+009F, and a byte from 0x80 to 0x9F that is no part of a
// well-formed UTF-8 character, which an 8-bit terminal takes as a C1
// control) goes out as '?'. The program's own texts hold no other, so only
// names a record line shows can change, and only on the screen: the register
// keeps their bytes, and a pipe or a file gets every byte as stored.
//
// At a terminal (editor/line_editor.h) the line editor takes the place of
// read(): each refill is a line typed under it. The prompt is what the
// program has written since the last line end: the output buffer then keeps
// that back at each flush and hands it to the editor, which shows it, so
// the screen reads as it does without the editor. A prompt that no refill
// takes (the answer was already typed on an earlier line) goes out with the
// next flush.
//
// ConsoleStreams installs both buffers in std::cin and std::cout for its
// lifetime and puts the originals back when it goes; it is meant to live in
// the scope of the run, not as a global object.
#ifndef STUDENT_REGISTER_IO_CONSOLE_STREAMS_H_
#define STUDENT_REGISTER_IO_CONSOLE_STREAMS_H_

#include <array>
#include <ios>
#include <optional>
#include <streambuf>
#include <string_view>

#include "editor/line_editor.h"
#include "platform/platform.h"

namespace io {

class OutputBuffer;

class InputBuffer : public std::streambuf {
 public:
  // Reads `fd`; a read error marks `stream`.
  InputBuffer(int fd, std::ios& stream);

  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  bool faulted() const { return faulted_; }

  // From now on new lines come from `editor`, under the prompt that
  // `prompter` has kept back.
  void editWith(editor::LineEditor& editor, OutputBuffer& prompter);

 protected:
  int_type underflow() override;

 private:
  // Large enough that a piped script arrives in few reads.
  static constexpr std::size_t kCapacity = 1 << 16;

  // One refill of the buffer; false at the end of input or on a fault.
  bool readSome();
  // The next line typed under the editor.
  bool takeTyped();
  void markFaulted();

  platform::Input input_;
  std::ios& stream_;
  bool faulted_ = false;
  editor::LineEditor* editor_ = nullptr;
  OutputBuffer* prompter_ = nullptr;
  std::array<char, kCapacity> buffer_{};
};

class OutputBuffer : public std::streambuf {
 public:
  // Far more than the longest text the program writes between two flushes.
  static constexpr std::size_t kCapacity = 1 << 13;

  // Writes to `fd`; a write error marks `stream`.
  OutputBuffer(int fd, std::ios& stream);

  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  bool faulted() const { return faulted_; }

  // From now on each control character but the line feed is written as
  // '?', as each flush writes it. A flush ends at a line end or before an
  // entry, so no name is ever split between two.
  void maskControlCharacters() { masking_ = true; }

  // From now on each flush keeps back what follows the last line end (at
  // most a prompt's capacity of it), for the line editor to show.
  void holdPrompts() { holding_ = true; }
  // The text kept back, which the caller now shows instead; it is no longer
  // gathered here. Valid until the next byte is written.
  std::string_view takePrompt();
  // Writes everything, what is kept back too, and keeps nothing back again.
  void release();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  // Writes out what is gathered before `end`, keeping the rest gathered;
  // false once the output has failed.
  bool drain(const char* end);
  void markFaulted();

  platform::Output output_;
  std::ios& stream_;
  bool faulted_ = false;
  bool holding_ = false;
  bool masking_ = false;
  std::array<char, kCapacity> buffer_{};
};

class ConsoleStreams {
 public:
  // Serves std::cin from descriptor 0 and std::cout to descriptor 1.
  ConsoleStreams();
  // Flushes what is left and gives the streams their own buffers back.
  ~ConsoleStreams();

  ConsoleStreams(const ConsoleStreams&) = delete;
  ConsoleStreams& operator=(const ConsoleStreams&) = delete;

  // Whether reading or writing failed at some point of the run.
  bool faulted() const { return input_.faulted() || output_.faulted(); }

 private:
  // First in, last out: the console's settings outlast everything else.
  platform::ConsoleSettings settings_;
  InputBuffer input_;
  OutputBuffer output_;
  std::streambuf* savedInput_;
  std::streambuf* savedOutput_;
  // Only at a terminal; it goes first, giving the terminal back.
  std::optional<editor::LineEditor> editor_;
};

}  // namespace io

#endif  // STUDENT_REGISTER_IO_CONSOLE_STREAMS_H_
