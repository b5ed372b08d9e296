"""The program on a terminal, typed at as a person would and judged on the
whole screen a person sees.

  common        the keys, the locales and TERMs tried, the program piped
  screens/      the screens a case is judged on: pyte's, and a tmux pane
  sessions/     the program at a terminal: a pty, tmux, under a job shell
  expected      the screen the piped transcript gives
  runs          a session typed step by step, and judged after each
  cases/        the cases, by subject; cases/__init__ names them all

A new terminal is a screen (and, where it takes keys its own way, a
session) beside the others.

Sessions. A session is a list of steps, each the keys a person types and the
line those keys leave (the editing keys done). The program's output goes
into a terminal emulator (pyte) as a terminal would show it. After each
step, and once more when the program has ended, the whole screen, cursor
included, must be exactly what the same lines give through a pipe, with
each typed line shown after the prompt that waited for it: the reference is
the plain path itself, never a string restated here. Where a typed line
holds a Tab, a control character or bytes that are no UTF-8, only its own
rows are left out, as the way a terminal or an editor draws those is theirs.

Each session runs with the line editor (TERM=xterm) and, when a plain
terminal can type its keys, without it (TERM=dumb, TERM unset), under
LC_ALL=C, with no locale at all, and under C.UTF-8: the same keys must give
the same screen and the same register every way. The editor-only cases, under
the same three locales, type what a plain terminal cannot: the arrows, Home,
Delete, Ctrl-D inside a line, Up, Ctrl-L, and Ctrl-C and Ctrl-\\, after which
the terminal must be back in its own line mode with echo.

Then the cases that need the terminal as standard input only, or its modes
read directly: TERM unset, empty or "dumb" read the terminal plainly, in its
own line mode; a hang-up ends the run with status 1 wherever the output goes;
output that is gone ends it at once while the terminal stays open; and typed
at a terminal with the output piped on, a session gives every byte as
stored, control characters included; and a C1 control byte that a pipe
stored is shown a terminal as '?' and given back to a pipe.
"""
