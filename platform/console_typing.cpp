/*
 * Queues each console read as UTF-8 and hands it out in pieces no larger than the caller's buffer.
 */
#include "platform/console_typing.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr char16_t kCtrlZ = 0x1A;

}  // namespace

void ConsoleTyping::take(std::u16string_view read) {
  if (read.empty() || (atLineStart_ && read.front() == kCtrlZ)) {
    // A high surrogate whose partner never came is still kept.
    fromConsole_.finish(typed_);
    ended_ = true;
    return;
  }
  // A read cut off mid-line leaves this false, so Ctrl-Z opening the next read is then text.
  atLineStart_ = read.back() == u'\n';
  fromConsole_.feed(read, typed_);
}

long ConsoleTyping::giveTyped(char* buffer, std::size_t size) {
  const std::size_t given = std::min(size, typed_.size());
  std::memcpy(buffer, typed_.data(), given);
  typed_.erase(0, given);
  return static_cast<long>(given);
}

}  // namespace platform
