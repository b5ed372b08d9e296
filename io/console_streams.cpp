#include "io/console_streams.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/platform.h"
#include "platform/utf8.h"

namespace io {
namespace {

// Whether `character` commands a terminal rather than showing: a C0
// control but the line feed, DEL, or a C1 control.
bool isControl(char32_t character) {
  return (character < 0x20 && character != '\n') || (character >= 0x7F && character < 0xA0);
}

// Rewrites in place each control character of `text` but the line feed as
// one '?'. Well-formed UTF-8 is taken a character at a time, so that the
// bytes 0x80 to 0x9F inside one (李 holds 0x9D) stay; the same bytes on
// their own are C1 controls to an 8-bit terminal (0x9B is CSI there) and go
// too. Any other stray byte stays, as a Latin-1 terminal shows it as a
// letter. Returns the length left.
std::size_t maskControls(char* text, std::size_t size) {
  std::size_t kept = 0;
  for (std::size_t at = 0; at < size;) {
    const platform::utf8::Decoded decoded =
        platform::utf8::decode(std::string_view(text + at, size - at));
    const bool whole = decoded.length > 0;
    const std::size_t length = whole ? static_cast<std::size_t>(decoded.length) : 1;
    const char32_t character = whole ? decoded.character : static_cast<unsigned char>(text[at]);
    if (isControl(character)) {
      text[kept++] = '?';
    } else {
      for (std::size_t i = 0; i < length; ++i) text[kept++] = text[at + i];
    }
    at += length;
  }
  return kept;
}

}  // namespace

InputBuffer::InputBuffer(int fd, std::ios& stream) : input_(fd), stream_(stream) {}

void InputBuffer::editWith(editor::LineEditor& editor, OutputBuffer& prompter) {
  editor_ = &editor;
  prompter_ = &prompter;
}

InputBuffer::int_type InputBuffer::underflow() {
  if (gptr() < egptr() || readSome()) return traits_type::to_int_type(*gptr());
  return traits_type::eof();
}

bool InputBuffer::readSome() {
  if (faulted_) return false;
  if (editor_ != nullptr) return takeTyped();
  const long got = input_.readSome(buffer_.data(), buffer_.size());
  if (got > 0) {
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return true;
  }
  if (got < 0) markFaulted();
  return false;
}

bool InputBuffer::takeTyped() {
  std::string_view line;
  const editor::LineEditor::Typed typed = editor_->nextLine(prompter_->takePrompt(), line);
  if (typed == editor::LineEditor::Typed::kFailed) markFaulted();
  if (typed != editor::LineEditor::Typed::kLine) return false;
  // Served where the editor keeps it: the editor is asked for the next line
  // only once this one is used up, and a get area is only ever read.
  char* start = const_cast<char*>(line.data());
  setg(start, start, start + line.size());
  return true;
}

void InputBuffer::markFaulted() {
  faulted_ = true;
  stream_.setstate(std::ios::badbit);
}

OutputBuffer::OutputBuffer(int fd, std::ios& stream) : output_(fd), stream_(stream) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool OutputBuffer::drain(const char* end) {
  char* start = pbase();
  std::size_t size = static_cast<std::size_t>(end - start);
  if (masking_) size = maskControls(start, size);
  // Once the output has failed, what is written is dropped unwritten.
  if (!faulted_ && size > 0 && !output_.writeAll(start, size)) markFaulted();
  const char* kept = faulted_ ? pptr() : end;
  const auto rest = static_cast<std::size_t>(pptr() - kept);
  if (rest > 0) std::memmove(buffer_.data(), kept, rest);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(rest));
  return !faulted_;
}

void OutputBuffer::markFaulted() {
  faulted_ = true;
  stream_.setstate(std::ios::badbit);
}

std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize size) {
  // Every text the program writes but a listing's longest lines fits at
  // once; the stream buffer's own loop serves the rest.
  if (size > epptr() - pptr()) return std::streambuf::xsputn(text, size);
  std::memcpy(pptr(), text, static_cast<std::size_t>(size));
  pbump(static_cast<int>(size));
  return size;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain(pptr())) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return sputc(traits_type::to_char_type(c));
}

int OutputBuffer::sync() {
  // A pipe or a file, which is where a long run goes: everything gathered
  // leaves as it is, and the buffer starts again. The same as draining all
  // of it, but for a fraction of the instructions at every flush.
  if (!holding_ && !masking_ && !faulted_) {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (size == 0 || output_.writeAll(buffer_.data(), size)) return 0;
    markFaulted();
    return -1;
  }
  const char* end = pptr();
  if (holding_) {
    const std::string_view gathered(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t lineEnd = gathered.rfind('\n');
    const std::size_t keptFrom = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    const std::size_t longest = editor::LineEditor::kPromptCapacity - 1;
    end = pbase() + std::max(keptFrom, gathered.size() > longest ? gathered.size() - longest : 0);
  }
  return drain(end) ? 0 : -1;
}

std::string_view OutputBuffer::takePrompt() {
  const std::string_view prompt(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return prompt;
}

void OutputBuffer::release() {
  holding_ = false;
  drain(pptr());
}

ConsoleStreams::ConsoleStreams()
    : input_(0, std::cin),
      output_(1, std::cout),
      savedInput_(std::cin.rdbuf(&input_)),
      savedOutput_(std::cout.rdbuf(&output_)) {
  if (platform::isTerminal(1)) output_.maskControlCharacters();
  if (!editor::LineEditor::suitsTheConsole()) return;
  editor_.emplace();
  output_.holdPrompts();
  input_.editWith(*editor_, output_);
}

ConsoleStreams::~ConsoleStreams() {
  output_.release();
  std::cin.rdbuf(savedInput_);
  std::cout.rdbuf(savedOutput_);
}

}  // namespace io
