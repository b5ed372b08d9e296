// The terminal's modes and the signals' actions while a line is typed, and
// as they were found afterwards; a descriptor that is no terminal changes
// neither. What TERM tells: whether the cursor may move, and whether the
// prompt may be marked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/terminal.h"
#include "tests/pseudo_terminal.h"

namespace {

void noted(int) {}

void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

bool blocked(int signal) {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(EditingModes, TakenForTheirLifetimeThenAsFound) {
  PseudoTerminal terminal;
  {
    editor::terminal::EditingModes modes(terminal.slave());
    ASSERT_TRUE(modes.taken());
    EXPECT_EQ(terminal.localFlags() & (ICANON | ECHO), 0U);
    EXPECT_NE(handlerOf(SIGWINCH), SIG_DFL);
    EXPECT_TRUE(blocked(SIGWINCH));
  }
  EXPECT_EQ(terminal.localFlags() & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_EQ(handlerOf(SIGWINCH), SIG_DFL);
  EXPECT_FALSE(blocked(SIGWINCH));
}

// What was found by an earlier line must not be put back by one whose
// descriptor is no terminal: the actions and the mask set since stay.
TEST(EditingModes, NoTerminalNothingTakenNothingPutBack) {
  PseudoTerminal terminal;
  { editor::terminal::EditingModes earlier(terminal.slave()); }
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  signal(SIGWINCH, &noted);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGUSR1);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  {
    editor::terminal::EditingModes modes(ends[0]);
    EXPECT_FALSE(modes.taken());
  }
  EXPECT_EQ(handlerOf(SIGWINCH), &noted);
  EXPECT_TRUE(blocked(SIGUSR1));
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  signal(SIGWINCH, SIG_DFL);
  ::close(ends[0]);
  ::close(ends[1]);
}

struct TermCase {
  std::optional<std::string> term;  // unset where none
  bool moves;
  bool marks;
};

TEST(Term, WhatItTells) {
  const char* found = std::getenv("TERM");
  const std::optional<std::string> before =
      found ? std::optional<std::string>(found) : std::nullopt;
  for (const TermCase& row : std::vector<TermCase>{{"xterm-256color", true, true},
                                                   {"xterm-kitty", true, true},
                                                   {"no-such-terminal-9000", true, true},
                                                   {"linux", true, false},
                                                   {"linux-16color", true, false},
                                                   {"dumb", false, false},
                                                   {"", false, false},
                                                   {std::nullopt, false, false}}) {
    if (row.term) {
      ::setenv("TERM", row.term->c_str(), 1);
    } else {
      ::unsetenv("TERM");
    }
    const std::string name = row.term.value_or("(unset)");
    EXPECT_EQ(editor::terminal::cursorMoves(), row.moves) << name;
    EXPECT_EQ(editor::terminal::marksPrompts(), row.marks) << name;
  }
  if (before) {
    ::setenv("TERM", before->c_str(), 1);
  } else {
    ::unsetenv("TERM");
  }
}

}  // namespace
