#include "io/console_streams.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

namespace io {
namespace {

// Whether a failed call may simply be made again: interrupted, or a
// non-blocking descriptor that is not ready yet, now waited for.
bool worthRetrying(int fd, short readiness) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd waiting{fd, readiness, 0};
  int ready = 0;
  do {
    ready = ::poll(&waiting, 1, -1);
  } while (ready < 0 && errno == EINTR);
  // Readiness, a hang-up or an error: the next call tells which.
  return ready > 0;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (!worthRetrying(fd, POLLOUT)) {
      return false;
    }
  }
  return true;
}

}  // namespace

InputBuffer::InputBuffer(int fd, std::ios& stream) : fd_(fd), stream_(stream) {}

void InputBuffer::editWith(LineEditor& editor, OutputBuffer& prompter) {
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
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return true;
    }
    if (got == 0) return false;
    if (!worthRetrying(fd_, POLLIN)) {
      markFaulted();
      return false;
    }
  }
}

bool InputBuffer::takeTyped() {
  std::string_view line;
  const LineEditor::Typed typed = editor_->nextLine(prompter_->takePrompt(), line);
  if (typed == LineEditor::Typed::kFailed) markFaulted();
  if (typed != LineEditor::Typed::kLine) return false;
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

OutputBuffer::OutputBuffer(int fd, std::ios& stream) : fd_(fd), stream_(stream) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool OutputBuffer::drain(const char* end) {
  const char* start = pbase();
  const char* gathered = pptr();
  // Once the output has failed, what is written is dropped unwritten.
  if (!faulted_ && !writeAll(fd_, start, static_cast<std::size_t>(end - start))) {
    faulted_ = true;
    stream_.setstate(std::ios::badbit);
  }
  const char* kept = faulted_ ? gathered : end;
  char* next = std::copy(kept, gathered, buffer_.data());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(next - buffer_.data()));
  return !faulted_;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain(pptr())) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return sputc(traits_type::to_char_type(c));
}

int OutputBuffer::sync() {
  const char* end = pptr();
  if (holding_) {
    const std::string_view gathered(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t lineEnd = gathered.rfind('\n');
    const std::size_t keptFrom = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    const std::size_t longest = LineEditor::kPromptCapacity - 1;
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
    : input_(STDIN_FILENO, std::cin),
      output_(STDOUT_FILENO, std::cout),
      savedInput_(std::cin.rdbuf(&input_)),
      savedOutput_(std::cout.rdbuf(&output_)) {
  if (!LineEditor::suitsTheConsole()) return;
  editor_.emplace();
  if (!editor_->ready()) {
    editor_.reset();
    return;
  }
  output_.holdPrompts();
  input_.editWith(*editor_, output_);
}

ConsoleStreams::~ConsoleStreams() {
  output_.release();
  std::cin.rdbuf(savedInput_);
  std::cout.rdbuf(savedOutput_);
}

}  // namespace io
