#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/terminal.h"

namespace editor::terminal {
namespace {

constexpr int kWatched[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int kEnding[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// What is kept of each signal watched is kept at its place in kWatched: no
// bound on signal numbers is needed (POSIX names none).
constexpr std::size_t kCount = sizeof kWatched / sizeof kWatched[0];

// The place of `signal` in kWatched. Safe in a handler: it only counts.
std::size_t placeOf(int signal) {
  std::size_t place = 0;
  while (place < kCount && kWatched[place] != signal) ++place;
  return place;
}

// What the terminal and the signals were before the editor took them. Only
// one line is edited at a time; a handler can reach nothing else.
struct Found {
  termios modes;
  sigset_t mask;
  struct sigaction actions[kCount];
};
Found found;
volatile std::sig_atomic_t arrived[kCount];
int ending = 0;

void note(int signal) { arrived[placeOf(signal)] = 1; }

bool take(int signal) {
  volatile std::sig_atomic_t& noted = arrived[placeOf(signal)];
  if (noted == 0) return false;
  noted = 0;
  return true;
}

template <typename Signals>
sigset_t setOf(const Signals& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : signals) sigaddset(&set, signal);
  return set;
}

sigset_t watched() { return setOf(kWatched); }

void handle(int signal) {
  struct sigaction action {};
  action.sa_handler = &note;
  action.sa_mask = watched();
  sigaction(signal, &action, nullptr);
}

void leaveToTheSystem(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
}

termios editing(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

bool cursorMoves() {
  const char* name = std::getenv("TERM");
  return name != nullptr && *name != '\0' && std::strcmp(name, "dumb") != 0;
}

bool marksPrompts() {
  const char* name = std::getenv("TERM");
  return cursorMoves() && std::strncmp(name, "linux", 5) != 0;
}

EditingModes::EditingModes(int fd) : fd_(fd) {
  if (::tcgetattr(fd_, &found.modes) != 0) return;
  const sigset_t signals = watched();
  sigprocmask(SIG_BLOCK, &signals, &found.mask);
  for (std::size_t place = 0; place < kCount; ++place) {
    arrived[place] = 0;
    sigaction(kWatched[place], nullptr, &found.actions[place]);
    if (found.actions[place].sa_handler != SIG_IGN) handle(kWatched[place]);
  }
  signalsHeld_ = true;
  taken_ = takeModes();
}

bool EditingModes::takeModes() {
  const termios modes = editing(found.modes);
  return ::tcsetattr(fd_, TCSADRAIN, &modes) == 0;
}

EditingModes::~EditingModes() {
  if (taken_) ::tcsetattr(fd_, TCSADRAIN, &found.modes);
  // Without the terminal's modes nothing of the signals was taken either.
  if (!signalsHeld_) return;
  for (std::size_t place = 0; place < kCount; ++place) {
    sigaction(kWatched[place], &found.actions[place], nullptr);
  }
  sigprocmask(SIG_SETMASK, &found.mask, nullptr);
}

Size EditingModes::size() const {
  winsize window{};
  if (::ioctl(fd_, TIOCGWINSZ, &window) != 0) window = {};
  return {window.ws_col > 0 ? window.ws_col : 80, window.ws_row > 0 ? window.ws_row : 24};
}

EditingModes::Event EditingModes::wait() {
  for (;;) {
    for (const int signal : kEnding) {
      if (take(signal)) {
        ending = signal;
        return Event::kEndAsked;  // GCOVR_EXCL_LINE: the program ends by it
      }
    }
    if (take(SIGTSTP)) return Event::kStopAsked;
    if (take(SIGCONT)) {
      // The shell that continued the program may have set its own modes.
      takeModes();
      return Event::kContinued;
    }
    if (take(SIGWINCH)) return Event::kResized;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    const int ready = ::pselect(fd_ + 1, &readable, nullptr, nullptr, nullptr, &found.mask);
    // A fault is the read's to tell.
    if (ready > 0 || errno != EINTR) return Event::kKeys;
  }
}

bool EditingModes::resizedAgainWithin(int milliseconds) {
  timespec within{0, static_cast<long>(milliseconds) * 1000000L};
  // Any watched signal ends the wait; all but a resize stay noted.
  ::pselect(0, nullptr, nullptr, nullptr, &within, &found.mask);
  return take(SIGWINCH);
}

bool EditingModes::readableWithin(int milliseconds) const {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd_, &readable);
  timespec within{0, static_cast<long>(milliseconds) * 1000000L};
  // The signals stay held back for wait() to tell.
  return ::pselect(fd_ + 1, &readable, nullptr, nullptr, &within, nullptr) > 0;
}

void EditingModes::stop() {
  ::tcsetattr(fd_, TCSADRAIN, &found.modes);
  leaveToTheSystem(SIGTSTP);
  const sigset_t stopAndGoOn = setOf(std::initializer_list<int>{SIGTSTP, SIGCONT});
  raise(SIGTSTP);
  // Stopped here, until continued.
  sigprocmask(SIG_UNBLOCK, &stopAndGoOn, nullptr);
  sigprocmask(SIG_BLOCK, &stopAndGoOn, nullptr);
  take(SIGCONT);
  handle(SIGTSTP);
  takeModes();
}

bool ConsoleTerminal::takeModes() {
  modes_.emplace(0);
  if (modes_->taken()) return true;
  modes_.reset();
  return false;
}

// The program ends here by its signal, so no count of these lines is ever
// written for coverage; the terminal tests of Ctrl-C and Ctrl-\ run them.
// GCOVR_EXCL_START
void EditingModes::endBy() {
  ::tcsetattr(fd_, TCSADRAIN, &found.modes);
  leaveToTheSystem(ending);
  const sigset_t signal = setOf(std::initializer_list<int>{ending});
  raise(ending);
  sigprocmask(SIG_UNBLOCK, &signal, nullptr);
  std::_Exit(128 + ending);
}
// GCOVR_EXCL_STOP

}  // namespace editor::terminal
