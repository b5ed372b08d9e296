#include <io.h>
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {
namespace {

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

DWORD chunkOf(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
}

}  // namespace

bool isTerminal(int fd) { return isConsole(handleOf(fd)); }

long Input::readSome(char* buffer, std::size_t size) {
  const HANDLE handle = handleOf(fd_);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  if (isConsole(handle)) return readConsole(handle, buffer, size);
  DWORD got = 0;
  if (::ReadFile(handle, buffer, chunkOf(size), &got, nullptr) != 0) return static_cast<long>(got);
  // A pipe whose writer has gone has ended, as on POSIX.
  const DWORD error = ::GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

long Input::readConsole(void* console, char* buffer, std::size_t size) {
  return typing_.give(buffer, size, [console](std::u16string& read) {
    // The console's own line editing gives a whole line, or as much of it
    // as fits, per read.
    wchar_t units[1024];
    DWORD got = 0;
    if (::ReadConsoleW(console, units, 1024, &got, nullptr) == 0) return false;
    read.assign(reinterpret_cast<const char16_t*>(units), got);
    return true;
  });
}

bool Output::writeAll(const char* data, std::size_t size) {
  const HANDLE handle = handleOf(fd_);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (isConsole(handle)) {
    std::u16string units;
    toConsole_.feed(std::string_view(data, size), units);
    for (std::size_t done = 0; done < units.size();) {
      DWORD written = 0;
      if (::WriteConsoleW(handle, units.data() + done, chunkOf(units.size() - done), &written,
                          nullptr) == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }
  while (size > 0) {
    DWORD written = 0;
    if (::WriteFile(handle, data, chunkOf(size), &written, nullptr) == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

ConsoleSettings::ConsoleSettings() {
  const HANDLE input = handleOf(0);
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || ::GetConsoleMode(input, &mode) == 0) return;
  foundInputMode_ = mode;
  // Line input with echo is the console's own editing: the arrows,
  // Backspace, Up and Down through the lines typed, F7 for the list.
  const DWORD editing = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  changed_ = ::SetConsoleMode(input, mode | editing) != 0;
}

ConsoleSettings::~ConsoleSettings() {
  if (changed_) ::SetConsoleMode(handleOf(0), foundInputMode_);
}

// Windows gives large pages only to a process holding the right to lock
// memory, which a console program is not given: its blocks stay on the
// heap's pages.
void preferHugePages(void* /*memory*/, std::size_t /*bytes*/) {}

}  // namespace platform
