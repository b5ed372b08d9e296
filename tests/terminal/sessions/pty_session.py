"""The program on a pseudo-terminal: typed at through pexpect and shown by
pyte (Session), or on one of the test's own making for what pexpect does
not do (Terminal)."""
import fcntl
import os
import pty
import select
import signal
import subprocess
import tempfile
import termios
import time

import pexpect
import pyte

from lifeline import tied
from terminal.common import (
    COLUMNS, ROWS, as_bytes, bytes_read, command, environment, line_mode_and_echo, one_at_a_time,
    sleeping)
from terminal.expected import rendered
from terminal.screens.pyte_screen import (
    Screen, difference, from_the_prompt, scrolled_wrongly, view)


JOINS_CLUSTERS_ASKED = b"\x1b[?2027$p"
# What a terminal's keys and its hang-up send. A program started at a
# terminal has them as a person's shell leaves them, at their defaults,
# whatever the test was started with (a shell's background job starts with
# SIGINT and SIGQUIT ignored): a case that wants one ignored says so.
TERMINAL_SIGNALS = (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP, signal.SIGHUP)


def as_a_shell_starts_it():
    for sig in TERMINAL_SIGNALS:
        signal.signal(sig, signal.SIG_DFL)


class Session:
    """The program with both ends on one pseudo-terminal, driven by pexpect;
    standard error goes to a file of its own."""

    def __init__(self, program, term, locale=None, rows=ROWS, argv=None, answers=True,
                 reflows=False):
        # Opened by name in the child: pexpect closes the descriptors it was
        # not told of before this runs.
        self.errors = tempfile.NamedTemporaryFile()
        path = self.errors.name
        argv = argv or command(program)

        def child_setup():
            as_a_shell_starts_it()
            os.dup2(os.open(path, os.O_WRONLY), 2)
        self.child = pexpect.spawn(argv[0], argv[1:], env=environment(term, locale or {}),
                                   dimensions=(rows, COLUMNS),
                                   preexec_fn=tied(child_setup))
        # Keys go when the screen says the program waits for them, not after
        # a pause of pexpect's own.
        self.child.delaybeforesend = None
        # Nor a pause when the terminal is closed: the program has ended by
        # then, or the test has failed and the program is ended at once.
        self.child.ptyproc.delayafterclose = 0
        # The terminal answers the program's questions (where its cursor is)
        # unless told not to; the answer holds no reference to the session,
        # so that a session goes as soon as its last use.
        fd = self.child.child_fd
        self.screen = Screen(rows, (lambda data: os.write(fd, data)) if answers else None, reflows)
        self.stream = pyte.ByteStream(self.screen)
        self.received = b""
        self.ended = False

    def pump(self, timeout):
        try:
            piece = self.child.read_nonblocking(1 << 16, timeout=timeout)
            self.received += piece
            # pyte knows no question of a mode (DECRQM), and would show its
            # last letter: the screen answers as xterm does for a mode it
            # does not have.
            if JOINS_CLUSTERS_ASKED in piece and self.screen.answer is not None:
                self.screen.answer(b"\x1b[?2027;0$y")
            self.stream.feed(piece.replace(JOINS_CLUSTERS_ASKED, b""))
        except pexpect.TIMEOUT:
            pass
        except pexpect.EOF:
            self.ended = True

    def shows(self, wanted, left_out, timeout=10.0, prompt=None):
        """Waits until the screen is `wanted` (rows, cursor), rows `left_out`
        aside; fails with the first difference. Given a `prompt`, both are
        counted from the last row that begins with it."""
        deadline = time.monotonic() + timeout
        while True:
            got = view(self.screen, left_out)
            if prompt is not None:
                got, wanted = from_the_prompt(got, wanted, prompt)
            if got == wanted:
                return
            if self.ended or time.monotonic() > deadline:
                raise AssertionError("the screen is not the piped transcript: " +
                                     difference(got, wanted))
            self.pump(0.05)

    def shows_on_one_row(self, drawn, full, at, timeout=10.0):
        """Waits until the screen shows on the cursor's row `full` (the
        prompt and the line, a column a character) on one row scrolled
        sideways, the cursor before character `at`, nothing below it, and
        above it the rows that `drawn` renders above the row its cursor ends
        on (as many as both screens hold: the line may have scrolled the
        screen before it went on one row); fails with the first
        difference."""
        reference = rendered(drawn, self.screen.lines, self.screen.reflows)
        (above, _), at_row = view(reference), reference.cursor.y
        limit = time.monotonic() + timeout
        while True:
            rows, (x, y) = view(self.screen)
            cells = [self.screen.buffer[y][column].data for column in range(self.screen.columns)]
            row = "".join(cells).rstrip()
            kept = min(y, at_row)
            wanted_above = (above + [""] * at_row)[at_row - kept:at_row]
            wrong = (f"rows above {rows[y - kept:y]!r}, wanted {wanted_above!r}"
                     if rows[y - kept:y] != wanted_above else
                     f"rows below the line: {rows[y + 1:]!r}" if rows[y + 1:] else
                     scrolled_wrongly(cells, x, full, at))
            if wrong is None:
                return
            if self.ended or time.monotonic() > limit:
                raise AssertionError(f"the line is not on one row: {wrong}; the row: {row!r}")
            self.pump(0.05)

    def drawn_again_after(self, question, timeout=10.0):
        """Waits until the program has drawn the line again after its last
        `question` (an erase below), and has written all it does."""
        limit = time.monotonic() + timeout
        while b"\x1b[J" not in self.received[self.received.rfind(question):]:
            assert time.monotonic() < limit, "the line was not drawn again"
            self.pump(0.05)
        self.settle()

    def received_count(self, bytes_, count, timeout=10.0):
        """Waits until `bytes_` has come `count` times."""
        limit = time.monotonic() + timeout
        while self.received.count(bytes_) < count:
            assert time.monotonic() < limit, f"{bytes_!r} came {self.received.count(bytes_)} times"
            self.pump(0.05)

    def resize(self, rows, columns):
        """The window made `columns` wide and `rows` high, on the screen and
        for the program."""
        self.screen.resize(rows, columns)
        self.child.setwinsize(rows, columns)

    def modes(self):
        """Line mode and echo of the terminal (read through its master)."""
        return line_mode_and_echo(self.child.child_fd)

    def program(self):
        """The program's process ID: it leads the terminal's foreground
        group."""
        return os.tcgetpgrp(self.child.child_fd)

    def started(self):
        """The process ID of what the session started."""
        return self.child.pid

    def wait_for_editor(self, timeout=10.0):
        """The editor writes its prompt a moment before it takes the terminal,
        and so does Wine's console, which edits a Windows program's lines;
        keys typed in that moment would meet the terminal's own line mode
        (which makes Enter a line feed)."""
        deadline = time.monotonic() + timeout
        while self.modes() != (False, False):
            assert time.monotonic() < deadline, "the editor never took the terminal"
            time.sleep(0.001)

    def type(self, keys):
        self.wait_for_editor()
        self.send(as_bytes(keys))

    def send(self, keys):
        """Sends every byte of `keys`, taking what the program writes
        meanwhile: a program kept from writing would stop reading."""
        fd = self.child.child_fd
        blocking = os.get_blocking(fd)
        os.set_blocking(fd, False)
        try:
            deadline = time.monotonic() + 30
            while keys:
                assert time.monotonic() < deadline, "the program stopped reading its keys"
                readable, writable, _ = select.select([fd], [fd], [], 0.1)
                if readable:
                    self.pump(0)
                if writable:
                    try:
                        keys = keys[os.write(fd, keys[:4096]):]
                    except BlockingIOError:
                        pass
        finally:
            os.set_blocking(fd, blocking)

    def type_key_by_key(self, keys, timeout=10.0):
        """Types one editing key at a time, as a person does (a run of text
        goes at once): each is sent once the program has read the one before
        and drawn what it does, so that the editor draws every state of the
        line, not only the last."""
        self.type_in_pieces(one_at_a_time(as_bytes(keys)), timeout)

    def type_in_pieces(self, pieces, timeout=10.0):
        """Sends each piece once the program has read the one before and
        drawn what it does."""
        self.wait_for_editor()
        program = self.program()
        for piece in pieces:
            deadline = time.monotonic() + timeout
            wanted = bytes_read(program) + len(piece)
            self.send(piece)
            while bytes_read(program) < wanted:
                assert time.monotonic() < deadline, "the program never read its keys"
                self.pump(0.001)
            self.taken_in(program, deadline)

    def taken_in(self, program, deadline):
        """Once the keys are read: takes what the program writes until it
        sleeps again with nothing more written, waiting for its next keys."""
        while True:
            received = len(self.received)
            self.pump(0)
            if len(self.received) == received:
                if sleeping(program):
                    self.pump(0)
                    if len(self.received) == received:
                        return
                assert time.monotonic() < deadline, "the program never went back to its keys"
                self.pump(0.001)

    def settle(self):
        """Takes what the program writes until it has written nothing for a
        moment."""
        received = None
        while received != len(self.received):
            received = len(self.received)
            self.pump(0.01)

    def finish(self, timeout=10.0):
        """Waits for the end; returns the status (negative: the signal)."""
        deadline = time.monotonic() + timeout
        while not self.ended:
            assert time.monotonic() < deadline, "the program did not end"
            self.pump(0.5)
        self.child.wait()
        # The terminal as the program left it, before it goes.
        self.modes_at_the_end = self.modes()
        self.child.close()
        self.errors.seek(0)
        assert self.errors.read() == b"", "standard error is not empty"
        return self.child.exitstatus if self.child.signalstatus is None else \
            -self.child.signalstatus


class Terminal:
    """The program on a pseudo-terminal of its own making, for what pexpect
    does not do: standard output elsewhere, a terminal that is not the
    controlling one, its modes read while the program waits."""

    def __init__(self, program, term, stdout=None, controlling=True, sigpipe=signal.SIG_DFL):
        self.master, self.slave = pty.openpty()

        def take_terminal():
            as_a_shell_starts_it()
            signal.signal(signal.SIGPIPE, sigpipe)
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            command(program), stdin=self.slave, stdout=self.slave if stdout is None else stdout,
            stderr=subprocess.PIPE, env=environment(term, {}), close_fds=True,
            start_new_session=True, preexec_fn=tied(take_terminal))
        self.seen = b""

    def modes(self):
        return line_mode_and_echo(self.slave)

    def read_until(self, wanted, fd=None, timeout=10.0):
        """Reads `fd` (the terminal) until `wanted` has come."""
        fd = self.master if fd is None else fd
        deadline = time.monotonic() + timeout
        while wanted not in self.seen:
            assert time.monotonic() < deadline, f"never came: {wanted!r}"
            try:
                self.seen += os.read(fd, 4096)
            except OSError:
                raise AssertionError(f"the output ended before {wanted!r}")

    def ended(self, timeout=10.0):
        status = self.process.wait(timeout=timeout)
        errors = self.process.stderr.read()
        assert errors == b"", f"standard error: {errors!r}"
        return status

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
