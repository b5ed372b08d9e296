#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {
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

// A terminal that has hung up reads as the end of input, as Ctrl-D does,
// once the hang-up is through (a read already waiting when it comes fails
// instead). It is told apart as POSIX has poll() tell a device that has
// been disconnected: POLLHUP, which a terminal at Ctrl-D and /dev/null never
// report. A pipe whose writer has gone reports it too, but is no device.
bool hungUp(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  pollfd polled{fd, POLLIN, 0};
  return ::poll(&polled, 1, 0) == 1 && (polled.revents & POLLHUP) != 0;
}

// Goes on with a write that the first write() did not take whole, which
// gave `written`: short writes are continued where they stopped.
[[gnu::noinline]] bool writeRest(int fd, const char* data, std::size_t size, ssize_t written) {
  for (;;) {
    if (written >= 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
      if (size == 0) return true;
    } else if (!worthRetrying(fd, POLLOUT)) {
      return false;
    }
    written = ::write(fd, data, size);
  }
}

}  // namespace

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

long Input::readSome(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got == 0 && hungUp(fd_)) return -1;
    if (got >= 0) return static_cast<long>(got);
    if (!worthRetrying(fd_, POLLIN)) return -1;
  }
}

bool Output::writeAll(const char* data, std::size_t size) {
  // Nearly every write is taken whole at once.
  const ssize_t written = size == 0 ? 0 : ::write(fd_, data, size);
  return written == static_cast<ssize_t>(size) || writeRest(fd_, data, size, written);
}

// A POSIX terminal's settings are the line editor's business.
ConsoleSettings::ConsoleSettings() = default;
ConsoleSettings::~ConsoleSettings() = default;

void preferHugePages(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Advice: a refusal (huge pages never, an old kernel) leaves the pages as
  // they are, which is all that can be done.
  static_cast<void>(::madvise(memory, bytes, MADV_HUGEPAGE));
#else
  static_cast<void>(memory);
  static_cast<void>(bytes);
#endif
}

}  // namespace platform
