#include "io/console_streams.h"

#include <poll.h>
#include <unistd.h>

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

InputBuffer::int_type InputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  while (!faulted_) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(*gptr());
    }
    if (got == 0) break;
    if (!worthRetrying(fd_, POLLIN)) {
      faulted_ = true;
      stream_.setstate(std::ios::badbit);
    }
  }
  return traits_type::eof();
}

OutputBuffer::OutputBuffer(int fd, std::ios& stream) : fd_(fd), stream_(stream) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool OutputBuffer::drain() {
  const char* start = pbase();
  const auto size = static_cast<std::size_t>(pptr() - start);
  // Once the output has failed, what is gathered is dropped unwritten.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (!faulted_ && !writeAll(fd_, start, size)) {
    faulted_ = true;
    stream_.setstate(std::ios::badbit);
  }
  return !faulted_;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  return sputc(traits_type::to_char_type(c));
}

int OutputBuffer::sync() { return drain() ? 0 : -1; }

ConsoleStreams::ConsoleStreams()
    : input_(STDIN_FILENO, std::cin),
      output_(STDOUT_FILENO, std::cout),
      savedInput_(std::cin.rdbuf(&input_)),
      savedOutput_(std::cout.rdbuf(&output_)) {}

ConsoleStreams::~ConsoleStreams() {
  output_.pubsync();
  std::cin.rdbuf(savedInput_);
  std::cout.rdbuf(savedOutput_);
}

}  // namespace io
