#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "io/platform.h"

namespace io::platform {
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

}  // namespace

long readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (!worthRetrying(fd, POLLIN)) return -1;
  }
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

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace io::platform
