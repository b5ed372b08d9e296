#include "io/console_typing.h"

namespace io {
namespace {

constexpr char16_t kCtrlZ = 0x1A;

}  // namespace

void ConsoleTyping::take(std::u16string_view read, std::string& typed) {
  if (ended_) return;
  if (read.empty() || (atLineStart_ && read.front() == kCtrlZ)) {
    // A high surrogate whose partner never came is still kept.
    fromConsole_.finish(typed);
    ended_ = true;
    return;
  }
  atLineStart_ = read.back() == u'\n';
  fromConsole_.feed(read, typed);
}

}  // namespace io
