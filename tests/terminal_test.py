"""Drives the program on a pseudo-terminal as a person would, and judges the
screen a person sees.

Usage: terminal_test.py [--emulator EMULATOR | --wine WINE] PROGRAM CASE
       terminal_test.py --list     the names of the cases, one a line

With an EMULATOR (QEMU, for a build for another processor) every case runs
the program through it. With WINE, PROGRAM is the Windows build, and the
cases are windows-console (typed at the console Wine gives it, which edits
its lines itself) and escape-stored-from-a-pipe.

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
import collections
import copy
import fcntl
import functools
import os
import pty
import re
import select
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata

import pexpect
import pyte
import wcwidth
from pyte import modes as mo

from lifeline import tied

# Every line is compared while it is on the screen, so the screen need not
# hold a whole session.
COLUMNS, ROWS = 100, 50
FAREWELL = b"Thank You for using my Program! BYE!!!!!!!\n"
MENU_PROMPT = b"Please make your selection between (0-7):"
LEFT, RIGHT, UP, HOME, END, DELETE, BACKSPACE = \
    "\x1b[D", "\x1b[C", "\x1b[A", "\x01", "\x05", "\x1b[3~", "\x7f"
CTRL_D, CTRL_L, CTRL_V, ESC = "\x04", "\x0c", "\x16", "\x1b"
CTRL_B, CTRL_F, CTRL_K, CTRL_N, CTRL_P = "\x02", "\x06", "\x0b", "\x0e", "\x10"
CTRL_U = "\x15"

# What runs the program (QEMU, or Wine for the Windows build), and whether
# it is the Windows build.
EMULATOR = []
WINDOWS = False
SKIPPED = 77


def command(program):
    return [*EMULATOR, program]


# The last with the system's compiled locales out of reach, as in a minimal
# container: C.UTF-8 asked for, and not there.
LOCALES = {"LC_ALL=C": {"LC_ALL": "C"}, "no locale": {}, "C.UTF-8": {"LC_ALL": "C.UTF-8"},
           "no compiled locale": {"LC_ALL": "C.UTF-8", "LOCPATH": "/nonexistent"}}
# A terminal the machine has no description of, as over ssh from one the
# server does not know.
UNKNOWN_TERM = "no-such-terminal-9000"
EVERY_TERM = ("xterm", UNKNOWN_TERM, "dumb", None)


def environment(term, locale):
    env = {k: v for k, v in os.environ.items()
           if k not in ("TERM", "LANG", "LANGUAGE") and not k.startswith("LC_")}
    if term is not None:
        env["TERM"] = term
    env.update(locale)
    return env


def cursor_moves(term):
    """Whether the editor may move the cursor under `term`: it draws with CR
    alone at a terminal that cannot be trusted to."""
    return term not in (None, "", "dumb")


def as_bytes(text):
    return text.encode() if isinstance(text, str) else text


Step = collections.namedtuple("Step", "keys line")


def typed(*lines):
    """Steps that type each line as it stands, then Enter."""
    return [Step(as_bytes(line) + b"\n", as_bytes(line)) for line in lines]


def edited(keys, line):
    """A step whose keys edit their way to `line`, then Enter."""
    return Step(as_bytes(keys) + b"\n", as_bytes(line))


END_OF_INPUT = Step(CTRL_D.encode(), None)


@functools.lru_cache(maxsize=None)
def piped(program, lines):
    """The program's output for `lines` written into a pipe, then the end."""
    data = b"".join(line + b"\n" for line in lines)
    run = subprocess.run(command(program), input=data, capture_output=True, timeout=60,
                         preexec_fn=tied())
    assert run.returncode == 0 and run.stderr == b"", (run.returncode, run.stderr)
    return run.stdout


# Through a terminal the program shows a control character of a name as '?':
# a C0 control but the line feed, DEL, and a C1 control, as a character of
# UTF-8 or a byte outside one. A character of UTF-8 (as Python's decoder
# takes one: no overlong form, no surrogate, nothing past U+10FFFF) is
# matched whole, so that its own bytes are never taken for C1 controls.
SHOWN_AS_A_QUESTION_MARK = re.compile(
    rb"(\xc2[\xa0-\xbf]|[\xc3-\xdf][\x80-\xbf]|\xe0[\xa0-\xbf][\x80-\xbf]|"
    rb"[\xe1-\xec\xee\xef][\x80-\xbf]{2}|\xed[\x80-\x9f][\x80-\xbf]|"
    rb"\xf0[\x90-\xbf][\x80-\xbf]{2}|[\xf1-\xf3][\x80-\xbf]{3}|\xf4[\x80-\x8f][\x80-\xbf]{2})|"
    rb"\xc2[\x80-\x9f]|[\x00-\x09\x0b-\x1f\x7f-\x9f]")


def as_shown(output):
    """Output as the program writes it to a terminal: control characters of
    names as '?', a C1 control byte outside a UTF-8 character among them."""
    return SHOWN_AS_A_QUESTION_MARK.sub(lambda match: match.group(1) or b"?", output)


def drawn_by_its_own(line):
    """Whether a typed line holds what a terminal or an editor draws its own
    way: a control character, or bytes that are no UTF-8."""
    if line is None:
        return False
    try:
        line.decode("utf-8")
    except UnicodeDecodeError:
        return True
    return any(b < 0x20 or b == 0x7F for b in line)


# One key as a terminal sends it: a mouse report or a string a terminal
# answers with (whole, as a terminal sends them), a control sequence, ESC
# and a key (Alt), one UTF-8 character, or one byte.
KEY = re.compile(rb"\x1b\[M[ -\xff]{3}|\x1b[]P_^X][^\x07\x1b]*(?:\x07|\x1b\\)|"
                 rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1bO.|\x1b.|[\xc0-\xf7][\x80-\xbf]*|.", re.DOTALL)


def bytes_read(pid):
    """How many bytes process `pid` has read so far, from anything."""
    try:
        with open(f"/proc/{pid}/io") as io:
            return int(next(line for line in io if line.startswith("rchar:")).split()[1])
    except FileNotFoundError:
        raise AssertionError("the program ended while keys were typed") from None


def sleeping(pid):
    """Whether process `pid` sleeps (or has gone): waits in a call, neither
    running nor stopped."""
    try:
        return stat_fields(pid)[0] in ("S", "Z")
    except OSError:
        return True


def stat_fields(pid):
    """The fields of /proc/`pid`/stat after the command's name (which may
    hold spaces and parentheses): its state first."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()


def line_mode_and_echo(fd):
    """Whether the terminal at `fd` is in its own line mode, and echoes."""
    flags = termios.tcgetattr(fd)[3]
    return bool(flags & termios.ICANON), bool(flags & termios.ECHO)


@functools.lru_cache(maxsize=None)
def cell_width(char):
    """The columns pyte gives `char`, asked once (a run that swaps pyte's
    table clears this)."""
    return wcwidth.wcwidth(char)


def is_wide(char):
    return cell_width(char) == 2


class Screen(pyte.Screen):
    """A screen that counts the lines it has scrolled away, so that a row can
    be followed as it moves up, and draws a character that takes no column
    with the one before it, as terminals do (pyte draws only those its own
    table calls combining, and drops the rest of the text after any other:
    a Thai vowel above, a Devanagari anusvara, a zero-width joiner), and a
    wide character that the row has one column left for on the next row, as
    terminals do (pyte draws half of it in that column)."""

    def draw(self, data):
        # Most of what the program writes is printable ASCII, a column a
        # character.
        if data.isascii() and data.isprintable():
            self.draw_run(data, narrow=True)
            return
        run, narrow = "", True
        for char in data:
            columns = cell_width(char)
            if columns == 0 and not unicodedata.combining(char):
                self.draw_run(run, narrow)
                run, narrow = "", True
                self.join_the_cell_before(char)
            elif columns == 2:
                self.draw_run(run, narrow)
                run, narrow = "", True
                if self.cursor.x == self.columns - 1:
                    self.cursor.x = self.columns
                self.wrap_noted(char)
            else:
                run += char
                narrow = narrow and columns == 1
        self.draw_run(run, narrow)

    def draw_run(self, run, narrow):
        """Draws `run`, which holds neither a wide character nor one that
        takes no column but pyte's combining ones; `narrow` when each of its
        characters takes a column. (pyte leaves the cursor where it was when
        the screen is made narrower: its own drawing goes on from there.)"""
        if narrow and mo.IRM not in self.mode and self.cursor.x <= self.columns:
            self.draw_narrow(run)
        elif self.reflows:
            for char in run:
                self.wrap_noted(char)
        else:
            super().draw(run)

    def draw_narrow(self, run):
        """pyte's own drawing of characters a column wide each, but a row's
        share at a time rather than a character at a time, which was most of
        what the tests spent on their screens."""
        run = run.translate(self.g1_charset if self.charset else self.g0_charset)
        cursor, columns = self.cursor, self.columns
        cell, attributes = type(cursor.attrs), tuple(cursor.attrs)[1:]
        while run:
            if cursor.x == columns:
                if mo.DECAWM in self.mode:
                    self.dirty.add(cursor.y)
                    self.carriage_return()
                    self.linefeed()
                    if self.reflows:
                        self.wrapped.add(self.scrolled + cursor.y)
                else:
                    cursor.x -= 1
            row, room = self.buffer[cursor.y], columns - cursor.x
            for x, char in enumerate(run[:room], cursor.x):
                row[x] = tuple.__new__(cell, (char, *attributes))
            cursor.x += min(room, len(run))
            run = run[room:]
        self.dirty.add(cursor.y)

    def join_the_cell_before(self, char):
        x, y = self.cursor.x, self.cursor.y
        if x == 0 and y == 0:
            return
        row, column = (y, x - 1) if x else (y - 1, self.columns - 1)
        cell = self.buffer[row][column]
        self.buffer[row][column] = cell._replace(data=cell.data + char)

    def __init__(self, rows=ROWS, answer=None, reflows=False):
        super().__init__(COLUMNS, rows)
        self.scrolled = 0
        # Where the terminal's answers to the program's questions go, if it
        # answers.
        self.answer = answer
        # Whether a resize flows the rows again, as tmux, VTE, kitty and
        # most terminals but xterm do: the rows a line wrapped over, counted
        # from the first row ever shown.
        self.reflows = reflows
        self.wrapped = set()

    @property
    def display(self):
        """The rows as pyte shows them, a wide character's second cell left
        out. pyte's own asks each of the 5,000 cells its width, every time a
        screen is judged, which was most of the tests' time; here the cells
        past the last written are blanks, and a width is asked once."""
        return [self.shown_row(self.buffer[y]) for y in range(self.lines)]

    def shown_row(self, cells):
        end = min(max(cells, default=-1) + 1, self.columns)
        text = "".join([cells[x].data for x in range(end)])
        # A row of ASCII alone, a cell a character, as most are.
        if len(text) == end and text.isascii():
            return text + " " * (self.columns - end)
        shown, x = [], 0
        while x < end:
            data = cells[x].data
            shown.append(data)
            x += 2 if is_wide(data[0]) else 1
        return "".join(shown) + " " * (self.columns - x)

    def index(self):
        if self.cursor.y == self.lines - 1:
            self.scrolled += 1
        super().index()

    def write_process_input(self, data):
        if self.answer is not None:
            self.answer(data.encode())

    def erase_in_display(self, how=0, *args, **kwargs):
        # What is erased no longer goes on from the row before.
        first = {0: self.cursor.y + 1, 1: 0}.get(how, 0)
        last = self.cursor.y if how == 1 else self.lines
        self.wrapped -= {self.scrolled + y for y in range(first, last)}
        super().erase_in_display(how, *args, **kwargs)

    def wrap_noted(self, char):
        """Draws `char`, noting the row it goes on to when the row before
        was full."""
        wraps = self.cursor.x == self.columns and mo.DECAWM in self.mode
        super().draw(char)
        if wraps:
            self.wrapped.add(self.scrolled + self.cursor.y)

    def resize(self, lines=None, columns=None):
        if not self.reflows or columns in (None, self.columns):
            return super().resize(lines, columns)
        # The lines as written, and where in them the cursor stands.
        texts, cursor = [], None
        for y in range(self.lines):
            cells = [self.buffer[y][x].data for x in range(self.columns)]
            if texts and self.scrolled + y in self.wrapped:
                texts[-1] += cells
            else:
                texts.append(cells)
            if y == self.cursor.y:
                cursor = (len(texts) - 1, len(texts[-1]) - self.columns + self.cursor.x)
        for n, cells in enumerate(texts):
            while cells and cells[-1] in ("", " ") and not (cursor[0] == n and len(cells) <= cursor[1]):
                cells.pop()
        # The empty rows below the cursor's are room, not text.
        while len(texts) > cursor[0] + 1 and not texts[-1]:
            texts.pop()
        rows, wrapped, at = [], set(), None
        for n, cells in enumerate(texts):
            pieces = [cells[i:i + columns] for i in range(0, max(len(cells), 1), columns)]
            if cursor[0] == n:
                at = (len(rows) + cursor[1] // columns, cursor[1] % columns)
                while at[0] >= len(rows) + len(pieces):
                    pieces.append([])
            for k, piece in enumerate(pieces):
                if k:
                    wrapped.add(len(rows))
                rows.append(piece)
        super().resize(lines, columns)
        drop = max(0, len(rows) - self.lines, at[0] - self.lines + 1)
        self.scrolled += drop
        self.buffer.clear()
        for y, piece in enumerate(rows[drop:drop + self.lines]):
            for x, data in enumerate(piece):
                self.buffer[y][x] = self.buffer[y][x]._replace(data=data)
        self.wrapped = {self.scrolled + row - drop for row in wrapped if row >= drop}
        self.cursor.y, self.cursor.x = at[0] - drop, at[1]


class Expected:
    """The screen the plain path gives: the piped output, with each typed line
    after the prompt that waited for it, rendered as a terminal would."""

    def __init__(self, program, steps, rows=ROWS, in_tmux=False):
        self.lines = tuple(step.line for step in steps if step.line is not None)
        self.program = program
        self.steps = steps
        self.rows = rows
        # Rendered by tmux, from what pyte was fed.
        self.in_tmux = in_tmux

    def waiting_after(self, count):
        """Output written before the program waits for line `count` + 1."""
        output = piped(self.program, self.lines[:count])
        assert output.endswith(FAREWELL), output[-200:]
        return output[:-len(FAREWELL)]

    def screen(self, answered, ended):
        """The rendered screen and the rows left out, once `answered` steps
        are typed; `ended` when the program has then ended. The screen is
        the caller's to change when `ended`, and otherwise only to read."""
        self.advance(answered)
        screen = self.rendered
        if ended:
            rest = piped(self.program, self.lines)
            self.feed(terminal_bytes(as_shown(rest[len(self.shown):])))
            # Rendered anew if asked again.
            self.answered = len(self.steps) + 1
        rows = {row - screen.scrolled for row in self.own_rows if row >= screen.scrolled}
        return screen, rows

    def advance(self, answered):
        """Brings the rendered screen to `answered` steps typed and the
        output up to the prompt that waits then, typing each step's line
        after the prompt that waited for it. A session asks for its steps in
        order, so each is rendered once."""
        if getattr(self, "answered", answered + 1) > answered:
            self.rendered = Screen(self.rows)
            self.stream = pyte.ByteStream(self.rendered)
            self.fed = []
            self.own_rows = set()  # counted from the first row ever shown
            self.shown = b""
            self.count = 0
            self.answered = 0
            self.output_up_to_the_prompt()
        for step in self.steps[self.answered:answered]:
            self.answered += 1
            if step.line is None:
                continue
            first_row = self.rendered.scrolled + self.rendered.cursor.y
            self.feed(terminal_bytes(step.line + b"\n"))
            if drawn_by_its_own(step.line):
                self.own_rows.update(range(first_row,
                                           self.rendered.scrolled + self.rendered.cursor.y))
            self.count += 1
            self.output_up_to_the_prompt()

    def output_up_to_the_prompt(self):
        before = self.waiting_after(self.count)
        self.feed(terminal_bytes(as_shown(before[len(self.shown):])))
        self.shown = before

    def feed(self, data):
        self.stream.feed(data)
        self.fed.append(data)

    def view(self, answered, ended=False, typing=b""):
        """What `Session.shows` waits for: the view and the rows left out,
        with `typing` typed after the last prompt."""
        screen, own_rows = self.screen(answered, ended)
        if self.in_tmux:
            assert not own_rows, "a line tmux draws its own way"
            return view(tmux_rendered(self.fed + [typing], self.rows)), own_rows
        if typing:
            screen = copy.deepcopy(screen)
            pyte.ByteStream(screen).feed(typing)
        return view(screen, own_rows), own_rows


def terminal_bytes(output):
    """A terminal turns each line feed it is sent into a carriage return and
    a line feed, and so does its echo of Enter."""
    return output.replace(b"\n", b"\r\n")


def view(screen, left_out=()):
    rows = [row.rstrip() for y, row in enumerate(screen.display) if y not in left_out]
    while rows and not rows[-1]:
        rows.pop()
    return rows, (screen.cursor.x, screen.cursor.y)


def scrolled_wrongly(cells, x, full, at):
    """What is wrong with a row of `cells`, the cursor at column `x`, as
    `full` on one row scrolled sideways with the cursor before character
    `at`: the row within its width, the last column kept free; the text
    before the cursor the end of what comes before it in `full`, after '<'
    where some is cut off; the text from it on the start of the rest, before
    '>' where some is cut off (a wide character cut by a mark shows as a
    space). None when nothing is."""
    before, after = "".join(cells[:x]), "".join(cells[x:]).rstrip()
    if cells[-1] not in ("", " "):
        return "the last column is not free"
    if not (before == full[:at] or (before.startswith("<") and len(before) <= at and
                                    full[:at].endswith(before[1:].lstrip(" ")))):
        return f"before the cursor {before!r}, not the end of {full[:at]!r}"
    rest = full[at:].rstrip()
    if not (after == rest or (after.endswith(">") and len(after) <= len(rest) and
                              rest.startswith(after[:-1].rstrip(" ")))):
        return f"from the cursor {after!r}, not the start of {rest!r}"
    return None


def difference(got, wanted):
    (got_rows, got_cursor), (wanted_rows, wanted_cursor) = got, wanted
    for y in range(max(len(got_rows), len(wanted_rows))):
        a = got_rows[y] if y < len(got_rows) else "<none>"
        b = wanted_rows[y] if y < len(wanted_rows) else "<none>"
        if a != b:
            context = "\n".join(got_rows[max(0, y - 4):y + 2])
            return f"row {y}: {a!r}, wanted {b!r}\nscreen there:\n{context}"
    return f"cursor at {got_cursor}, wanted at {wanted_cursor}"


JOINS_CLUSTERS_ASKED = b"\x1b[?2027$p"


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
        self.child = pexpect.spawn(argv[0], argv[1:], env=environment(term, locale or {}),
                                   dimensions=(rows, COLUMNS),
                                   preexec_fn=tied(lambda: os.dup2(os.open(path, os.O_WRONLY), 2)))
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

    def shows(self, wanted, left_out, timeout=10.0):
        """Waits until the screen is `wanted` (rows, cursor), rows `left_out`
        aside; fails with the first difference."""
        deadline = time.monotonic() + timeout
        while True:
            got = view(self.screen, left_out)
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


# tmux, the second terminal: it flows its rows again at a resize, as most
# terminals but xterm do, and draws an emoji sequence joined by ZWJ whole in
# two columns. Its screen is read whole (capture-pane) and judged against the
# piped transcript as tmux itself shows it.
TMUX_OPTIONS = "set -g status off\n"


class Tmux:
    """A tmux server of the test's own, on a socket in a folder of its own,
    run in the foreground as the test's child (tmux -D), so that it and
    every program in its panes go with the test."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.socket = os.path.join(self.folder.name, "socket")
        options = os.path.join(self.folder.name, "tmux.conf")
        with open(options, "w") as f:
            f.write(TMUX_OPTIONS)
        self.server = subprocess.Popen(["tmux", "-D", "-S", self.socket, "-f", options],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, preexec_fn=tied())
        deadline = time.monotonic() + 10
        while subprocess.run(["tmux", "-S", self.socket, "list-sessions"],
                             capture_output=True).returncode not in (0, 1) or \
                not os.path.exists(self.socket):
            assert self.server.poll() is None, "tmux ended as it started"
            assert time.monotonic() < deadline, "tmux never took its socket"
            time.sleep(0.01)
        self.sessions = 0

    def __call__(self, *args):
        """What a tmux command prints."""
        done = subprocess.run(["tmux", "-S", self.socket, *map(str, args)], capture_output=True,
                              timeout=10)
        assert done.returncode == 0, f"tmux {args[0]}: {done.stderr.decode()}"
        return done.stdout.decode()

    def new_session(self, rows, command, *then):
        """A session of its own for `command` (a shell command), `rows` high
        and COLUMNS wide, and the tmux commands `then` after it in the same
        breath, where @NAME@ stands for its name in both; its name."""
        self.sessions += 1
        name = f"s{self.sessions}"
        self("new-session", "-d", "-s", name, "-x", COLUMNS, "-y", rows,
             *(arg.replace("@NAME@", name) for arg in (command, *then)))
        return name

    def screen(self, name):
        lines = self("capture-pane", "-p", "-t", name, ";", "display", "-p", "-t", name,
                     "#{cursor_x} #{cursor_y} #{pane_width} #{pane_height}").split("\n")
        x, y, columns, rows = map(int, lines[-2].split(" "))
        return PaneScreen(lines[:rows], x, y, columns)


@functools.lru_cache(maxsize=None)
def tmux():
    return Tmux()


Cursor = collections.namedtuple("Cursor", "x y")
Cell = collections.namedtuple("Cell", "data")


class PaneScreen:
    """A pane's screen as capture-pane gives it, read as a pyte screen is:
    its rows, its cursor, and its cells (a wide character's second one
    empty, a character that takes no column on the cell before)."""

    reflows = True

    def __init__(self, rows, x, y, columns):
        self.display = rows
        self.cursor = Cursor(x, y)
        self.lines, self.columns = len(rows), columns
        self.buffer = []
        for row in rows:
            cells = []
            for char in row:
                width = wcwidth.wcwidth(char)
                if width == 0 and cells:
                    cells[-1] = Cell(cells[-1].data + char)
                else:
                    cells += [Cell(char)] + [Cell("")] * (width - 1)
            self.buffer.append(cells + [Cell(" ")] * (columns - len(cells)))


# Run in a pane by bash, with the socket, the session's name and the pieces:
# feeds the pane each piece in turn, a file of bytes as a terminal gets them
# or a width the window is then made ("w" and the number), each width once
# all before it is drawn (the pane's answer to where its cursor is comes
# after it), and says when all is drawn.
FEEDER = r"""
socket=$1 name=$2
shift 2
stty raw -echo
drawn() { printf '\033[6n'; IFS= read -r -s -d R _; }
for piece in "$@"; do
  case $piece in
    w*) drawn; tmux -S "$socket" resize-window -t "$name" -x "${piece#w}" ;;
    *) cat "$piece" ;;
  esac
done
drawn
tmux -S "$socket" wait-for -S "$name"
exec sleep 3600
"""


def tmux_rendered(pieces, rows):
    """What tmux shows of `pieces` (as rendered() takes them), `rows` high."""
    server = tmux()
    with tempfile.TemporaryDirectory() as folder:
        # The bytes between two widths go in one file, for one cat.
        arguments, run = [], b""

        def file_of_the_run():
            path = os.path.join(folder, str(len(arguments)))
            with open(path, "wb") as f:
                f.write(run)
            arguments.append(path)
        for piece in pieces:
            if isinstance(piece, int):
                file_of_the_run()
                arguments.append(f"w{piece}")
                run = b""
            else:
                run += piece
        file_of_the_run()
        name = server.new_session(rows, " ".join(map(shlex.quote, [
            "bash", "-c", FEEDER, "feeder", server.socket, "@NAME@", *arguments])))
        server("wait-for", name)
        screen = server.screen(name)
        server("kill-session", "-t", name)
    return screen


class TmuxSession(Session):
    """The program in a tmux pane, typed at with send-keys, under a shell
    that notes its status and then leaves the pane as the program left it;
    what the program writes copied to a file (pipe-pane), standard error to
    one of its own."""

    def __init__(self, program, term, locale=None, rows=ROWS, argv=None):
        self.server = tmux()
        self.errors = tempfile.NamedTemporaryFile()
        self.output = tempfile.NamedTemporaryFile()
        self.status_file = tempfile.NamedTemporaryFile()
        env = environment(term, locale or {})
        shell = "env -i " + " ".join(shlex.quote(f"{k}={v}") for k, v in env.items()) + " " + \
            " ".join(map(shlex.quote, argv or command(program))) + " 2>" + \
            shlex.quote(self.errors.name) + \
            "; echo $? > " + shlex.quote(self.status_file.name) + "; exec sleep 3600"
        self.name = self.server.new_session(rows, shell, ";", "pipe-pane", "-O", "-t", "@NAME@",
                                            "cat >> " + shlex.quote(self.output.name))
        shell_pid = int(self.server("display", "-p", "-t", self.name, "#{pane_pid}"))
        deadline = time.monotonic() + 10
        while not (children := open(f"/proc/{shell_pid}/task/{shell_pid}/children").read()):
            assert time.monotonic() < deadline, "the program never started"
            time.sleep(0.001)
        self.pid = int(children.split()[0])
        self.shell = shell_pid
        self.tty = os.open(self.server("display", "-p", "-t", self.name, "#{pane_tty}").strip(),
                           os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        self.received = b""
        self.ended = False
        self.changed = True
        self.pump(0)

    def pump(self, timeout):
        """Takes what the program wrote, and reads the screen again when it
        wrote anything or the window changed: tmux has drawn what it copies
        out before it copies it."""
        time.sleep(min(timeout, 0.02))
        self.output.seek(len(self.received))
        piece = self.output.read()
        self.received += piece
        # The status is noted once the program has written all it does.
        self.status_file.seek(0)
        status = self.status_file.read()
        if piece or self.changed:
            self.screen = self.server.screen(self.name)
            self.changed = False
        if status.endswith(b"\n"):
            self.ended = True
            self.status = int(status)

    def resize(self, rows, columns):
        self.server("resize-window", "-t", self.name, "-x", columns, "-y", rows)
        self.changed = True

    def modes(self):
        return line_mode_and_echo(self.tty)

    def program(self):
        """The program's process ID: it leads the terminal's foreground
        group (where a job shell started it), or is the pane's shell's child."""
        foreground = int(stat_fields(self.shell)[5])
        return foreground if foreground != self.shell else self.pid

    def started(self):
        return self.pid

    def send(self, keys):
        self.server("send-keys", "-t", self.name, "-l", keys.decode())

    def finish(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while not self.ended:
            assert time.monotonic() < deadline, "the program did not end"
            self.pump(0.05)
        self.modes_at_the_end = self.modes()
        os.close(self.tty)
        self.server("kill-session", "-t", self.name)
        self.errors.seek(0)
        assert self.errors.read() == b"", "standard error is not empty"
        return self.status


# Where `reflows` says so, a case runs in tmux, which flows its rows again.
IN_TMUX = "in tmux"


def start(program, term, locale=None, rows=ROWS, reflows=False, argv=None):
    """A session in pyte, flowing its rows again at a resize or not, or in
    tmux."""
    if reflows == IN_TMUX:
        return TmuxSession(program, term, locale, rows, argv)
    return Session(program, term, locale, rows, argv, reflows=reflows)


def run_session(program, steps, term, locale, in_tmux=False, answers=True):
    """Types `steps`; after each, and at the end, the screen is the plain
    path's, in pyte or in tmux, whose screen answers the program's questions
    unless told not to. The session ends with its last step (0 or the end of
    input)."""
    expected = Expected(program, steps, in_tmux=in_tmux)
    session = TmuxSession(program, term, locale) if in_tmux else \
        Session(program, term, locale, answers=answers)
    for answered in range(len(steps)):
        try:
            session.shows(*expected.view(answered))
        except AssertionError as failure:
            typed_last = steps[answered - 1].keys if answered else b"nothing yet"
            raise AssertionError(f"after {typed_last!r} under TERM={term!r}: {failure}") from None
        step = steps[answered]
        if isinstance(step.keys, tuple):
            session.type_in_pieces(step.keys)
        elif step.line is not None and step.keys != step.line + b"\n":
            session.type_key_by_key(step.keys)
        else:
            session.type(step.keys)
    wanted, left_out = expected.view(len(steps), ended=True)
    status = session.finish()
    assert status == 0, f"exit status {status}"
    got = view(session.screen, left_out)
    assert got == wanted, difference(got, wanted)
    # A terminal that cannot move its cursor is sent no control sequence.
    assert cursor_moves(term) or b"\x1b" not in session.received, session.received[:300]
    # One that does not answer is asked once.
    assert answers or session.received.count(b"\x1b[6n") <= 1, "asked again after no answer"


# Sessions any terminal can type.
INSERT_FIND_UPDATE_LIST = typed(
    "1", "900", "Nia", "Rowe", "5551212", "3", "900", "4", "900", "Nia", "Stone", "5553434",
    "5", "3", "abc", "9", "1 901 Ann Lee 5550000", "3 901", "0")
NAMES_IN_ANY_SCRIPT = typed(
    "1", "777", "José", "Müller", "5550001", "1 778 Çelik 李", "5550002",
    # Latin-1, as a terminal of that kind sends it: E9 begins a character
    # of three bytes that never comes.
    # 0xFF and 0x80, the ends of what can only stand alone.
    "1", "779", "李\t🙂", "5550003", b"1 780 Jos\xe9\x80 Lee\xe9\xff", "5550004",
    "3 777", "3 778", "3 779", "3 780", "5", "0")
TAB_SEPARATES = typed("1", "901", "Ann\tLee", "5550000", "3 901", "0")
ENDS_WITH_CTRL_D = typed("3", "5142") + [END_OF_INPUT]
# A name holding ESC, typed after Ctrl-V (literal next, with or without the
# editor): a terminal is shown '?' for it.
ESCAPE_IN_A_NAME = [*typed("1", "902"), Step(f"A{CTRL_V}{ESC}[31mB\n".encode(), b"A\x1b[31mB"),
                    *typed("Lee", "5550000", "3 902", "5", "0")]
# Wider than the terminal, and cut inside an "é" at 99 bytes.
LONG_WORD = "é" * 80 + "李" * 10
WIDER_THAN_THE_TERMINAL = typed("1", "903", LONG_WORD, "Lee", "5550000", "3 903", "0")

# A character whose bytes come in two reads, and a line longer than the key
# buffer (4 KiB) of characters of three bytes, which the reads of a paste
# cut: both are stored whole, and the items after the long one arrive.
READ_IN_PIECES = [*typed("1", "912"), Step((b"Jos\xc3", b"\xa9\n"), "José".encode()),
                  *typed("Le" + "李" * 1400 + " 5550012 3 912", "0")]

# Sessions only the editor can type.
EDITING = [
    *typed("1", "904"),
    edited("Jösé" + LEFT + LEFT + BACKSPACE, "Jsé"),
    edited("李🙂x" + LEFT + LEFT + DELETE + RIGHT + "é", "李xé"),
    *typed("5550000", "3 904", "1", "905"),
    edited("Bob" + LEFT + LEFT + "X", "BXob"),
    # An empty line is skipped and not remembered: Up brings back "BXob".
    *typed(""),
    edited(UP, "BXob"),
    *typed("5551212", "3 905", "3 904"),
    # Up goes back through every line remembered, not just the last.
    edited(UP + UP, "3 905"),
    edited(CTRL_P + CTRL_P + CTRL_N, "3 905"),
    # Ctrl-B and Ctrl-F, Ctrl-K; a third ESC begins a sequence.
    edited("3 59" + CTRL_B + CTRL_K + "142" + ESC * 3 + "[D" + CTRL_F, "3 5142"),
    # Ctrl-V Ctrl-V types ^V, and the key after it is a key again.
    edited("3 514" + CTRL_V + CTRL_V + LEFT + "2", "3 5142\x16"),
    *typed("0")]
# The keys that decide where a line ends, at the start, the middle and the
# end of a line and on an empty one.
WHERE_A_LINE_ENDS = [
    edited("x3 5142" + HOME + CTRL_D, "3 5142"),
    edited("3 51x42" + LEFT * 3 + CTRL_D, "3 5142"),
    edited("3 5254" + CTRL_D, "3 5254"),
    edited("3 8854" + LEFT + LEFT, "3 8854"),
    END_OF_INPUT]
# Names with combining marks, edited at both ends and in the middle: every
# key takes a letter with its marks whole, and the screen shows them.
HINDI, THAI, ARABIC = "प्रियंका", "สมศรี", "مُحَمَّد"
MARKS = [
    *typed("1", "906"),
    edited(HINDI + HOME + "A" + END + LEFT + LEFT + BACKSPACE, "Aप्यंका"),
    edited(THAI + HOME + DELETE + END + "X" + HOME + RIGHT + "Y", "มYศรีX"),
    *typed("5550006", "1", "907"),
    edited(ARABIC + LEFT + LEFT + "Z" + HOME + DELETE, "حَZمَّد"),
    # A decomposed accent: Left never stops between the letter and it.
    edited("ae\u0301b" + LEFT + LEFT + "X" + END + BACKSPACE + "e" + "\u0301", "aXe\u0301e\u0301"),
    *typed("5550007", "3 906", "3 907", "5", "0")]
# Clusters of several characters at the right margin: a flag (two regional
# indicators), a thumb with a skin tone, a family joined by ZWJ, a Devanagari
# consonant with its vowel sign and a Thai one with its vowel, each where the
# row holds only its first character, then Left and a letter; in the last
# name the same, and then a letter at Home and at End, which move the
# cluster a column on. The terminal breaks the row inside the cluster, and
# the line is drawn and edited where the terminal put it.
AT_THE_MARGIN_INSIDE = {"a flag": "🇫🇷", "a skin tone": "👍🏽", "a ZWJ family": "👨‍👩‍👧",
                        "Devanagari": "कि", "Thai": "จำ"}


def at_the_margin(clusters):
    """Each of `clusters` typed to begin at the last column, in the first name
    alone, then in the last with Home and End."""
    return [step for n, cluster in enumerate(clusters) for step in (
        *typed("1", str(914 + n)),
        # The name prompts take 28 and 27 columns: the cluster begins at 99.
        edited("a" * 71 + cluster + "xy" + LEFT + "_", "a" * 71 + cluster + "x_y"),
        edited("a" * 72 + cluster + "xy" + LEFT + "_" + HOME + "(" + END + ")",
               "(" + "a" * 72 + cluster + "x_y)"),
        *typed("5550014"))] + typed("5", "0")


CLUSTERS_AT_THE_MARGIN = at_the_margin(AT_THE_MARGIN_INSIDE.values())
# Letters of East Asian Ambiguous width, which a terminal set for East Asian
# text draws in two columns, and which then does not fit the last: é, a
# Greek, a Cyrillic letter.
AMBIGUOUS_AT_THE_MARGIN = at_the_margin(("é", "Ω", "Ж"))

# A ZWJ family that a terminal drawing it in two columns (tmux) keeps on the
# row, where one drawing its characters one by one (xterm, pyte) takes six
# and breaks the row after it, or inside it; then Home and End.
FAMILY = "👨‍👩‍👧"
ZWJ_FAMILY_AT_HOME_AND_END = [
    step for n, before in enumerate((66, 70)) for step in (
        *typed("1", str(920 + n)),
        edited("a" * before + FAMILY + "xyz" + HOME + "(" + END + ")",
               "(" + "a" * before + FAMILY + "xyz)"),
        *typed("Lee", "5550020"))] + typed("5", "0")

# Keys that mean nothing to a line do nothing, and take no key after them:
# Alt-x (no command line), Ctrl-X (no prefix), Alt-3 (no count), Ctrl-Space,
# Ctrl-S and Ctrl-Q (no flow control), Down on a new line (which keeps it);
# nor does Ctrl-Y put back what Backspace, Delete or Ctrl-D erased.
ALT_X, CTRL_X, ALT_3, CTRL_SPACE, CTRL_S, CTRL_Q, CTRL_Y = \
    "\x1bx", "\x18", "\x1b3", "\x00", "\x13", "\x11", "\x19"
DOWN = "\x1b[B"
NOTHING_ELSE_IS_LIVE = [
    edited("3 514x2" + LEFT + BACKSPACE + CTRL_Y, "3 5142"),
    edited("3 52x54" + LEFT * 3 + DELETE + CTRL_Y, "3 5254"),
    edited("3 88x54" + LEFT * 3 + CTRL_D + CTRL_Y, "3 8854"),
    edited("3 " + ALT_X + CTRL_X + "4" + ALT_3 + "8" + CTRL_SPACE + "4" + CTRL_S + CTRL_Q + "8",
           "3 4848"),
    edited("3 11" + DOWN + "10", "3 1110"),
    *typed("0")]
# A line that ends at the right margin: the cursor goes on at the start of
# the row below, and Enter leaves no empty row.
AT_THE_MARGIN = [*typed("1", "908"),
                 edited("m" * 73 + BACKSPACE + LEFT + "n" + DELETE, "m" * 71 + "n"),
                 *typed("Lee", "5550008", "3 908", "0")]
# Lines the editor draws again: one wider than the terminal, and Up from a
# short line to that longer one (Ctrl-L has a case of its own).
WIDE_LINE = "3 5142 " + "y" * 120
REDRAWN = [*typed(WIDE_LINE), edited("3" + UP, WIDE_LINE), *typed("0")]


# What each kind of terminal sends for the keys the editor knows and for
# some it does not, and the TERM it runs under: the one that matches it, and
# one that does not (PuTTY says xterm; tmux and screen are often told xterm;
# vt100 names no Home, End or Delete at all).
# Keys a terminal sends as xterm does are not repeated under it.
XTERM_KEYS = {
    "Home": "\x1b[H", "End": "\x1b[F", "Delete": "\x1b[3~", "Left": "\x1b[D", "Backspace": "\x7f",
    "Ctrl-H": "\x08", "Home, application mode": "\x1bOH", "End, application mode": "\x1bOF",
    "Left, application mode": "\x1bOD", "Ctrl-Left": "\x1b[1;5D", "Ctrl-Right": "\x1b[1;5C",
    "Alt-Left": "\x1b[1;3D", "Alt-Right": "\x1b[1;3C", "Alt-b": "\x1bb", "Alt-f": "\x1bf",
    "Alt-Backspace": "\x1b\x7f", "Ctrl-W": "\x17", "Alt-d": "\x1bd", "Ctrl-U": "\x15",
    "Ctrl-Y": "\x19", "Insert": "\x1b[2~", "Page Up": "\x1b[5~", "Page Down": "\x1b[6~", "F1": "\x1bOP",
    "F5": "\x1b[15~", "F12": "\x1b[24~", "Shift-F5": "\x1b[15;2~", "Ctrl-F1": "\x1b[1;5P",
    "Shift-Up": "\x1b[1;2A", "Shift-F3": "\x1b[1;2R", "Keypad 5, application mode": "\x1bOu",
    "Keypad Enter, application mode": "\x1bOM", "Keypad comma, application mode": "\x1bOl",
    "Keypad minus, application mode": "\x1bOm",
    # Left on by a program before: a mouse report, a space among its bytes,
    # and replies to queries of the terminal.
    "Mouse click": "\x1b[M !!", "Mouse click, SGR": "\x1b[<0;12;5M",
    "Colour reply": "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", "Title reply": "\x1b]l title\x07",
    "Status reply": "\x1bP1$r0m\x1b\\", "Graphics reply": "\x1b_Gi=1;OK\x1b\\",
    # Typed by a person, the ESC and key that would begin such a string, and
    # ESC twice: the keys after them are typed.
    "Alt-Shift-X": "\x1bX", "Alt-_": "\x1b_", "Alt-Shift-P": "\x1bP", "Alt-]": "\x1b]",
    "Alt-^": "\x1b^", "ESC ESC": "\x1b\x1b",
}
TERMINALS = {
    "xterm": (("xterm-256color", "screen"), XTERM_KEYS),
    # Backspace sends ^H where PuTTY is told to, as many serial terminals do.
    "putty": (("putty", "xterm"), {
        "Backspace": "\x08", "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Left": "\x1b[D",
        "Ctrl-Left": "\x1b[1;5D", "Ctrl-Right": "\x1b[1;5C", "Alt-b": "\x1bb",
        "Insert": "\x1b[2~", "Page Up": "\x1b[5~", "F1": "\x1b[11~", "F5": "\x1b[15~",
        "F12": "\x1b[24~"}),
    "tmux": (("tmux-256color", "xterm"), {
        "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Left, application mode": "\x1bOD",
        "Ctrl-Left": "\x1b[1;5D", "Alt-Right": "\x1b[1;3C", "Alt-Backspace": "\x1b\x7f",
        "F1": "\x1bOP", "Shift-F5": "\x1b[15;2~", "Shift-Up": "\x1b[1;2A"}),
    "screen": (("screen", "xterm-256color"), {
        "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Ctrl-Right": "\x1b[1;5C",
        "Alt-d": "\x1bd", "F1": "\x1bOP", "Page Down": "\x1b[6~"}),
    "rxvt": (("rxvt-unicode-256color", "xterm"), {
        "Home": "\x1b[7~", "End": "\x1b[8~", "Delete": "\x1b[3~", "Left": "\x1b[D",
        "Ctrl-Left": "\x1bOd", "Ctrl-Right": "\x1bOc", "Alt-Left": "\x1b\x1b[D",
        "Alt-Right": "\x1b\x1b[C", "Alt-f": "\x1bf", "F1": "\x1b[11~", "F5": "\x1b[15~",
        "Shift-Up": "\x1b[a", "Insert": "\x1b[2~", "Shift-Home": "\x1b[7$",
        "Shift-End": "\x1b[8$", "Shift-Delete": "\x1b[3$", "Shift-F1": "\x1b[11$",
        "Ctrl-Home": "\x1b[7^"}),
    "st": (("st-256color", "xterm"), {
        "Home": "\x1b[H", "End": "\x1b[4~", "Delete": "\x1b[P", "Ctrl-Left": "\x1b[1;5D",
        "Shift-Delete": "\x1b[2K", "Insert": "\x1b[4h", "Ctrl-Delete": "\x1b[M"}),
    # Ctrl-Shift with a letter as a C1 control.
    "mintty": (("xterm", "vt100"), {
        "Ctrl-Shift-A": "\u0081", "Ctrl-Shift-K": "\u008b", "Home": "\x1b[H",
        "Ctrl-Left": "\x1b[1;5D"}),
    "iterm2": (("xterm-256color", "vt100"), {
        "Option-Left": "\x1b[1;9D", "Option-Right": "\x1b[1;9C", "Home": "\x1b[H",
        "Delete": "\x1b[3~", "Shift-Option-Up": "\x1b[1;10A"}),
    "linux": (("linux", "vt100"), {
        "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Left": "\x1b[D",
        "Ctrl-W": "\x17", "F1": "\x1b[[A", "F5": "\x1b[[E", "F6": "\x1b[17~",
        "Insert": "\x1b[2~", "Page Up": "\x1b[5~"}),
}


def key_step(name, key, record):
    """One line typed with `key` in it that inserts a record and finds it,
    "1 ID ab Lee 5550000 3 ID", if the key does what its name says; any
    other effect, and any byte of it left in the line, gives another
    register and another screen."""
    line = f"1 {record} ab Lee 5550000 3 {record}"
    all_but_last, last = line[:-1], line[-1]
    if name == "Keypad 5, application mode":
        return edited(all_but_last + key, all_but_last + "5")
    # The keypad's comma in the name, its minus before the phone number.
    if name == "Keypad comma, application mode":
        return edited(line.replace(" ab ", f" a{key}b "), line.replace(" ab ", " a,b "))
    if name == "Keypad minus, application mode":
        return edited(line.replace(" 555", f" {key}555"), line.replace(" 555", " -555"))
    if name == "Keypad Enter, application mode":
        return Step((line + key).encode(), line.encode())
    words = line.split(" ")
    ways = {
        "Home": (line[2:] + key + "1 "),
        "End": (all_but_last + HOME + key + last),
        "Delete": ("X" + line + HOME + key),
        "Left": (all_but_last + "X" + last + key + BACKSPACE),
        "Word left": (" ".join(words[:-2] + words[-1:]) + key + "3 "),
        "Word right": (line.replace(f"1 {record}", f"1 {record // 10}", 1) + HOME + key + key +
                       str(record % 10)),
        "Word back deleted": (line + " xyz" + key),
        "Word on deleted": ("xyz " + line + HOME + key),
        "Line cut": ("xyz" + key + line),
        "Cut put back": (last + "\x17" + all_but_last + key),
        "Erase before": (all_but_last + "X" + key + last),
        "Nothing": ("1 " + str(record) + " ab" + key + line[len(f"1 {record} ab"):]),
    }
    meaning = {
        "Home": "Home", "End": "End", "Delete": "Delete", "Left": "Left", "Ctrl-Left": "Word left",
        "Ctrl-Right": "Word right", "Alt-Left": "Word left", "Alt-Right": "Word right",
        "Alt-b": "Word left", "Alt-f": "Word right", "Option-Left": "Word left",
        "Option-Right": "Word right", "Alt-Backspace": "Word back deleted",
        "Ctrl-W": "Word back deleted", "Alt-d": "Word on deleted", "Ctrl-U": "Line cut",
        "Ctrl-Y": "Cut put back", "Backspace": "Erase before", "Ctrl-H": "Erase before",
    }.get(name.replace(", application mode", ""), "Nothing")
    wanted = {"Word back deleted": line + " ", "Word on deleted": " " + line}.get(meaning, line)
    return Step(keys_around(ways[meaning], key) + (b"\n",), wanted.encode())


def keys_around(keys, key):
    """The keys of `keys` one at a time, each time `key` comes whole, as its
    terminal sends it (an ESC [M that the text after it would make a mouse
    report of, for one)."""
    pieces = []
    for n, part in enumerate(keys.split(key)):
        if n:
            pieces.append(key.encode())
        pieces += one_at_a_time(part.encode())
    return tuple(pieces)


def one_at_a_time(keys):
    """Each editing key of `keys` alone, a run of text at once."""
    return re.findall(rb"[^\x00-\x1f\x7f]+|" + KEY.pattern, keys, re.DOTALL)


def keys_of(terminal):
    """Each key the terminal sends, in a line of its own, under the TERM that
    matches it and under one that does not, with the editor; judged on the
    screen after every line and on the records found."""
    terms, keys = TERMINALS[terminal]

    def case(program):
        steps = [key_step(name, key, 950 + i) for i, (name, key) in enumerate(keys.items())]
        for term, (locale_name, locale) in zip(terms, (("C.UTF-8", {"LC_ALL": "C.UTF-8"}),
                                                        ("LC_ALL=C", {"LC_ALL": "C"}))):
            run_session(program, steps + typed("5", "0"), term, locale)
            print(f"TERM={term!r}, {locale_name}: {', '.join(keys)}: passed")
    return case


def session_of(steps, in_tmux=False, answers=True):
    def run(program, term, locale):
        run_session(program, steps, term, locale, in_tmux, answers)
    return run


def ambiguous_wide(session):
    """`session` at a terminal that draws a character of East Asian
    Ambiguous width in two columns (xterm -cjk_width, VTE's and iTerm2's
    setting), its answers included: pyte's widths for this run."""
    def run(program, term, locale):
        def widths(char):
            ambiguous = unicodedata.east_asian_width(char) == "A" and narrow(char) == 1
            return 2 if ambiguous else narrow(char)
        narrow = wcwidth.wcwidth
        pyte.screens.wcwidth = wcwidth.wcwidth = widths
        cell_width.cache_clear()
        try:
            session(program, term, locale)
        finally:
            pyte.screens.wcwidth = wcwidth.wcwidth = narrow
            cell_width.cache_clear()
    return run


def ctrl_l_redraws_the_prompt_once(program, term, locale):
    """Ctrl-L: the screen is cleared, then shows the prompt once with the line
    typed so far, and the cursor after it; Enter goes on from there. A
    terminal that cannot be cleared gets the line again on a new row."""
    lines = ("3", "5142", "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type("3\n")
    session.shows(*expected.view(1))
    session.type("51" + CTRL_L)
    above, prompt = shown_after(program, lines, 1)
    drawn = [prompt] if cursor_moves(term) else [above, prompt + b"51\r\n" + prompt]
    session.shows(view(rendered(drawn + [b"51"])), ())
    goes_on_as_piped(session, program, lines, 1, drawn, ["42\n", "0\n"])


def cursor_over_wide_characters(program, term, locale):
    """The cursor moves over a character whatever its bytes and columns: Left
    from the end of "李🙂x" twice stands after "李", two columns in."""
    session = Session(program, term, locale)
    expected = Expected(program, typed("1", "906"))
    session.shows(*expected.view(0))
    session.type("1\n")
    session.shows(*expected.view(1))
    session.type("906\n")
    session.shows(*expected.view(2))
    session.type("李🙂x" + LEFT + LEFT)
    (rows, _), _ = expected.view(2, typing="李🙂x".encode())
    (_, cursor), _ = expected.view(2, typing="李".encode())
    session.shows((rows, cursor), ())
    session.type(CTRL_D + "\n" + CTRL_D)
    status = session.finish()
    assert status == 0, status


def rendered(pieces, rows=ROWS, reflows=False):
    """A screen fed `pieces` in turn: bytes as a terminal gets them, or a
    width the screen is then made; tmux's where `reflows` is IN_TMUX."""
    if reflows == IN_TMUX:
        return tmux_rendered(pieces, rows)
    screen = Screen(rows, reflows=reflows)
    stream = pyte.ByteStream(screen)
    for piece in pieces:
        if isinstance(piece, int):
            screen.resize(rows, piece)
        else:
            stream.feed(piece)
    return screen


def shown_after(program, lines, count):
    """What the screen has been sent before the program waits for line
    `count` + 1, each typed line after its prompt, split where the prompt it
    waits under begins, as a terminal gets it."""
    output = Expected(program, typed(*lines)).waiting_after(0) + \
        typed_after_prompts(program, lines, 0, count)
    start = output.rfind(b"\n") + 1
    return terminal_bytes(as_shown(output[:start])), output[start:]


def resized_twice(reflows):
    """A name wider than the terminal is typed at 100 columns; the terminal
    is made 60 wide, then 80, as a person drags its window, in a terminal
    that keeps its rows as they are or in one that flows them again at the
    new width (`reflows`). Each time the terminal is asked once where its
    cursor is, which tells the two apart, and the prompt and the line are
    drawn whole at the new width where they began, with no stale row and
    the rows above as the terminal has them; then the line is edited at
    both ends, and Enter gives what the screen showed. A terminal that
    cannot move its cursor is asked nothing and gets the line again below."""
    def case(program, term, locale):
        # Letters of no ambiguous width, which the program would measure.
        name = "ä" * 50 + "李" * 20 + "a" * 30
        lines = ("1", "909", "Q" + name + "Z", "Lee 5550009 3 909 0")
        session = start(program, term, locale, reflows=reflows)
        expected = Expected(program, typed(*lines))
        type_lines(session, expected, lines, 2)
        session.type(name)
        session.shows(*expected.view(2, typing=name.encode()))
        above, prompt = shown_after(program, lines, 2)
        name_line = prompt + name.encode()
        moves = cursor_moves(term)
        # Where the terminal flows its rows again, the line flows with the
        # rest, and what it shows is what it makes of the piped transcript
        # (tmux may scroll it a row); where it does not, the line is drawn
        # again where it began.
        flows = reflows or not moves
        drawn = [above, name_line] if flows else [above]
        for asked, width in enumerate((60, 80), 1):
            session.resize(ROWS, width)
            drawn += [width] if moves else [width, b"\r\n" + name_line]
            # A terminal that flows its rows again may show the line right
            # before the program draws it: the question comes first, then
            # the line drawn again.
            if moves:
                session.received_count(b"\x1b[6n", asked)
                session.drawn_again_after(b"\x1b[6n")
            session.shows(view(rendered(drawn + ([] if flows else [name_line]), ROWS, reflows)),
                          ())
            assert session.received.count(b"\x1b[6n") == (asked if moves else 0)
        session.type(HOME + "Q" + END + "Z")
        if moves:
            if flows:
                drawn += [back_to_the_line(rendered(drawn, ROWS, reflows), prompt)]
            drawn += [prompt]
            session.shows(view(rendered(drawn + [lines[2].encode()], ROWS, reflows)), ())
        else:
            # An edit above the cursor's row: the line on one row below it,
            # then whole there once taken.
            whole = (prompt + lines[2].encode()).decode()
            session.shows_on_one_row(drawn + [b"\r\n"], whole, len(whole))
            drawn += [b"\r\n" + prompt]
        goes_on_as_piped(session, program, lines, 2, drawn, ["\n", lines[3] + "\n"], ROWS,
                         reflows)
    return case


def back_to_the_line(screen, prompt):
    """What takes the cursor of `screen` back to the start of the last row
    that begins with `prompt`, erasing from there on: the line there written
    anew."""
    rows, (_, y) = view(screen)
    start = max(r for r, row in enumerate(rows) if row.startswith(prompt.decode()))
    return (b"\x1b[%dA" % (y - start) if y > start else b"") + b"\r\x1b[J"


def resized_without_an_answer(reflows):
    """A terminal that never answers where its cursor is, resized as above,
    one that keeps its rows or one that flows them again: asked once, at
    the first resize, after which the program stops asking, even to measure
    a letter of ambiguous width; each time
    nothing the program wrote above the line is erased, and the line is
    drawn whole at the new width at the bottom, the cursor at its end (rows
    between may hold what the terminal left of the line). Keys typed while
    the answer is awaited are kept, in order, and an answer that comes too
    late is dropped whole."""
    def case(program, term, locale):
        unanswered(program, term, locale, reflows)
    return case


def unanswered(program, term, locale, reflows):
    name = "ä" * 50 + "李" * 20 + "a" * 30
    lines = ("1", "909", name + "QZé", "Lee 5550009 3 909 0")
    session = Session(program, term, locale, answers=False, reflows=reflows)
    expected = Expected(program, typed(*lines))
    type_lines(session, expected, lines, 2)
    session.type(name)
    above, prompt = shown_after(program, lines, 2)
    (kept_above, _), prompt_row = view(rendered([above])), rendered([above]).cursor.y
    typing = name
    # Wide enough for the line on one row, then narrower again. Each resize
    # is over before the next: the line drawn again (from a CR, erasing
    # below) is the sign. The first key goes while the answer is awaited.
    for width, keys in ((160, "Q"), (60, "Z")):
        redrawn = session.received.count(b"\r\x1b[J")
        session.resize(ROWS, width)
        if keys == "Q":
            session.received_count(b"\x1b[6n", 1)
            session.type(keys)
        session.received_count(b"\r\x1b[J", redrawn + 1)
        if keys == "Z":
            session.type(keys)
        typing += keys
        line_rows, _ = view(rendered([width, prompt + typing.encode()]))
        limit = time.monotonic() + 10
        while True:
            rows, cursor = view(session.screen)
            if (rows[:prompt_row] == kept_above[:prompt_row] and rows[-len(line_rows):] == line_rows
                    and cursor == (rendered([width, prompt + typing.encode()]).cursor.x,
                                   len(rows) - 1)):
                break
            assert time.monotonic() < limit, f"at {width} columns the screen is {rows}"
            session.pump(0.05)
    # Nor is a letter of ambiguous width measured.
    session.type_key_by_key("é")
    assert session.received.count(b"\x1b[6n") == 1, "asked again after no answer"
    session.type("\x1b[3;10R\x1b[?6c\n")
    session.type(lines[3] + "\n")
    status = session.finish()
    assert status == 0, f"exit status {status}"


def drawn_at_the_margin(program, term, locale):
    """What reaches the right margin is drawn where the terminal puts it, on
    a screen 100 columns wide (no multiple of 8):
    - a control character typed after Ctrl-V, shown as two characters the
      row cannot both hold, stands as the terminal draws them, the caret at
      the margin and its letter on the next row, and once erased leaves
      nothing of itself;
    - a Tab within 8 columns of the margin ends at it;
    - a line cut back to end at the margin leaves nothing of its last row.
    A terminal that cannot move its cursor gets the line on one row below it
    where it cannot be drawn in place, and whole there once it is taken."""
    ctrl_a_line = b"m" * 71 + b"xyz"
    lines = ("1", "911", ctrl_a_line.decode(), "a" * 70 + "\t5550011", "3" + " " * 55 + "911", "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    type_lines(session, expected, lines, 2)
    above, prompt = shown_after(program, lines, 2)
    with_ctrl_a = prompt + b"m" * 71 + b"^Axyz"
    session.type_key_by_key(b"m" * 71 + CTRL_V.encode() + b"\x01xyz")
    session.shows(view(rendered([above, with_ctrl_a])), ())
    session.type_key_by_key(LEFT * 3 + BACKSPACE)
    if cursor_moves(term):
        drawn = [above, prompt]
        rows, _ = view(rendered(drawn + [ctrl_a_line]))
        session.shows((rows, (99, rows.index(prompt.decode() + "m" * 71 + "x"))), ())
    else:
        # Left on the row below the line's start: on one row below it, then
        # whole there once taken.
        whole = (prompt + ctrl_a_line).decode()
        session.shows_on_one_row([above, with_ctrl_a + b"\r\n"], whole, len(whole) - 3)
        drawn = [above, with_ctrl_a + b"\r\n" + prompt]
    drawn += [terminal_bytes(as_shown(typed_after_prompts(program, lines, 2, 3)))]
    session.type("\n")
    session.shows(view(rendered(drawn)), ())
    # The Tab at column 97 takes the 3 columns left.
    tab_line = b"a" * 70 + b"   5550011"
    session.type_key_by_key(lines[3])
    session.shows(view(rendered(drawn + [tab_line])), ())
    session.type("\n")
    drawn += [tab_line + terminal_bytes(as_shown(
        typed_after_prompts(program, lines, 3, 4)[len(lines[3]):]))]
    session.shows(view(rendered(drawn)), ())
    # Five columns past the margin, then erased back to it.
    menu_line = lines[4].encode()
    session.type_key_by_key(menu_line + b"42424")
    session.shows(view(rendered(drawn + [menu_line + b"42424"])), ())
    session.type_key_by_key(BACKSPACE * 5)
    if cursor_moves(term):
        screen = rendered(drawn + [menu_line])
        # The cursor goes on at the start of the row below the margin.
        session.shows((view(screen)[0], (0, screen.cursor.y + 1)), ())
    else:
        # Each Backspace but the last erased in place; the last leaves the
        # line a row shorter, which is shown on one row below it, and whole
        # there once taken.
        drawn += [menu_line + b"4\r\n"]
        whole = (MENU_PROMPT + menu_line).decode()
        session.shows_on_one_row(drawn, whole, len(whole))
        drawn += [MENU_PROMPT]
    goes_on_as_piped(session, program, lines, 4, drawn, ["\n", "0\n"])


def taller_than_the_window(reflows):
    """A line that grows to more rows than the window (6 rows of 100
    columns) as a part of it is typed at Home, and the same where the
    terminal cannot move its cursor: on one row, scrolled sideways, with the
    cursor in view and a mark at each end that is cut off (a wide character
    under a mark shown as a space); '<' typed at the start of the line, 'Q'
    at its end; the whole line cut, flowing again where the cursor moves,
    and put back; where it moves, a resize to 60 columns. Enter shows the
    line whole, as the program takes it."""
    def case(program, term, locale):
        one_row_in_a_small_window(program, term, locale, reflows)
    return case


def one_row_in_a_small_window(program, term, locale, reflows):
    rows, first, rest = 6, "李" * 20, "李" * 130 + "x" * 300
    # The rest typed at Home goes before the first part.
    lines = ("1", "913", "<" + rest + first + "Q", "Lee 5550013 3 913 0")
    moves = cursor_moves(term)
    session = start(program, term, locale, rows, reflows)
    expected = Expected(program, typed(*lines), rows, reflows == IN_TMUX)
    type_lines(session, expected, lines, 2)
    above, prompt = shown_after(program, lines, 2)
    shown = prompt.decode()
    whole = shown + lines[2]
    session.type_key_by_key(first + HOME)
    session.type_key_by_key(rest)
    drawn = [above]
    session.shows_on_one_row(drawn, shown + rest + first, len(shown) + len(rest))
    session.type_key_by_key(HOME + "<")
    session.shows_on_one_row(drawn, whole[:-1], len(shown) + 1)
    session.type_key_by_key(END + "Q")
    session.shows_on_one_row(drawn, whole, len(whole))
    session.type_key_by_key(CTRL_U)
    if moves:
        session.shows(view(rendered(drawn + [prompt], rows)), ())
    else:
        session.shows_on_one_row(drawn, shown, len(shown))
    session.type_key_by_key(CTRL_Y)
    session.shows_on_one_row(drawn, whole, len(whole))
    if moves:
        session.resize(rows, 60)
        drawn.append(60)
        session.shows_on_one_row(drawn, whole, len(whole))
    goes_on_as_piped(session, program, lines, 2, drawn + [prompt], ["\n", lines[3] + "\n"], rows,
                     reflows)


def full_line_rings_the_bell(program, term, locale):
    """A line of 64 KiB, the most a line holds: a key more is not taken and
    rings the bell (BEL), and the line stays as it was; Enter gives it."""
    line = "3 5142" + " " * (65536 - 6)
    lines = (line, "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type_key_by_key(line)
    above, prompt = shown_after(program, lines, 0)
    whole = (prompt + line.encode()).decode()
    if cursor_moves(term):
        session.shows_on_one_row([above], whole, len(whole))
    else:
        session.shows(*expected.view(0, typing=line.encode()))
    assert b"\a" not in session.received
    session.type_key_by_key("9")
    assert session.received.count(b"\a") == 1, session.received[-100:]
    goes_on_as_piped(session, program, lines, 0, [above, prompt], ["\n", "0\n"])


def type_lines(session, expected, lines, count):
    """Types the first `count` of `lines`, each once the screen is the piped
    transcript's up to its prompt, and waits for the prompt after them."""
    for n in range(count):
        session.shows(*expected.view(n))
        session.type(lines[n] + "\n")
    session.shows(*expected.view(count))


def goes_on_as_piped(session, program, lines, count, drawn, keys, rows=ROWS, reflows=False):
    """Types `keys`, each of which ends a line from line `count` + 1 on.
    After each, and once the program has ended with status 0, the screen
    (`rows` high, flowing its rows again at a resize if it `reflows`) is
    what `drawn` gives, then the output from that line's prompt on as the
    piped transcript has it."""
    for upto, key in enumerate(keys, count + 1):
        session.type(key)
        after = typed_after_prompts(program, lines, count, upto)
        wanted = view(rendered(drawn + [terminal_bytes(as_shown(after))], rows, reflows))
        if upto == len(lines):
            status = session.finish()
            assert status == 0, f"exit status {status}"
            got = view(session.screen)
            assert got == wanted, difference(got, wanted)
        else:
            session.shows(wanted, ())


def typed_after_prompts(program, lines, count, upto):
    """The output from the prompt of line `count` + 1 on, with the lines up to
    `upto` typed, each after the prompt that waited for it."""
    expected = Expected(program, typed(*lines))
    shown = expected.waiting_after(count)
    out = b""
    for n in range(count, upto):
        waiting = expected.waiting_after(n + 1) if n + 1 < len(lines) else \
            piped(program, expected.lines)
        out += expected.lines[n] + b"\n" + waiting[len(shown):]
        shown = waiting
    return out


# A shell with job control, as far as a stop needs one: it starts the
# program in a process group of its own in the terminal's foreground (a
# group the parent cannot set once the job has started the program, so it
# is set on both sides), and
# when the program stops, notes the terminal's line mode and echo as the
# program left them (in the file it is given), takes the terminal back in
# its own modes, says so, reads a line ("fg"), names the job, gives it the
# terminal and continues it, in that order, as a shell does: a job
# continued in the background would be stopped again by its first change
# of the terminal's modes.
JOB_SHELL = r"""
import ctypes, os, signal, sys, termios
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
modes = termios.tcgetattr(0)
noted = open(sys.argv[1], "w")
job = os.fork()
if job == 0:
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    os.execv(sys.argv[2], sys.argv[2:])
# As a shell does, both sides put the job in its group: the first wins, and
# once the job has started the program, it is the job's own doing.
try:
    os.setpgid(job, job)
except PermissionError:
    pass
while True:
    _, status = os.waitpid(job, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
    os.tcsetpgrp(0, os.getpgrp())
    flags = termios.tcgetattr(0)[3]
    noted.write(f"{bool(flags & termios.ICANON)} {bool(flags & termios.ECHO)}\n")
    noted.flush()
    termios.tcsetattr(0, termios.TCSADRAIN, modes)
    os.write(1, b"\n[1]+  Stopped\n$ ")
    sys.stdin.readline()
    os.write(1, b"student_register\n")
    os.tcsetpgrp(0, job)
    os.killpg(job, signal.SIGCONT)
sys.exit(os.waitstatus_to_exitcode(status))
"""
STOPPED, FG = b"\r\n[1]+  Stopped\r\n$ ", b"fg\r\nstudent_register\r\n"


def stopped_and_continued(reflows):
    """Ctrl-Z in the middle of a line: the program gives the terminal back in
    its own line mode with echo before it stops, and the shell's words go
    below the line. At `fg` the editor has the terminal again, and the
    prompt and the line are drawn again on the row the shell left the
    cursor on; the line goes on from there, and Enter gives what the screen
    shows. In pyte, or in tmux (`reflows`)."""
    def case(program, term, locale):
        stopped_under_a_job_shell(program, term, locale, reflows)
    return case


def stopped_under_a_job_shell(program, term, locale, reflows):
    lines = ("3 5142", "0")
    noted = tempfile.NamedTemporaryFile()
    session = start(program, term, locale, reflows=reflows,
                    argv=[sys.executable, "-c", JOB_SHELL, noted.name, *command(program)])
    expected = Expected(program, typed(*lines), in_tmux=reflows == IN_TMUX)
    session.shows(*expected.view(0))
    session.type("3 51")
    session.shows(*expected.view(0, typing=b"3 51"))
    session.send(b"\x1a")
    above, prompt = shown_after(program, lines, 0)
    session.shows(view(rendered([above, prompt + b"3 51" + STOPPED], ROWS, reflows)), ())
    assert noted.read() == b"True True\n", "stopped with the terminal in the editor's modes"
    session.send(b"fg\n")
    session.shows(view(rendered([above, prompt + b"3 51" + STOPPED + FG + prompt + b"3 51"],
                                ROWS, reflows)), ())
    # Stopped from outside (SIGSTOP, which the program cannot see coming):
    # once continued, it takes the terminal again and draws the line again.
    drawn = [above, prompt + b"3 51" + STOPPED + FG + prompt]
    shell = session.started()
    job = int(open(f"/proc/{shell}/task/{shell}/children").read())
    os.kill(job, signal.SIGSTOP)
    session.shows(view(rendered(drawn + [b"3 51" + STOPPED], ROWS, reflows)), ())
    session.send(b"fg\n")
    drawn.append(b"3 51" + STOPPED + FG + prompt)
    session.shows(view(rendered(drawn + [b"3 51"], ROWS, reflows)), ())
    goes_on_as_piped(session, program, lines, 0, drawn, ["42\n", "0\n"], ROWS, reflows)


def continued_in_place(program, term, locale):
    """Stopped and continued from outside with nothing written meanwhile:
    the prompt and the line are drawn again from the start of their row,
    over themselves, and the screen is as it was."""
    lines = ("3 5142", "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type_key_by_key("3 51")
    before = len(session.received)
    os.kill(session.child.pid, signal.SIGSTOP)
    os.kill(session.child.pid, signal.SIGCONT)
    deadline = time.monotonic() + 10
    while len(session.received) == before:
        assert time.monotonic() < deadline, "nothing drawn again after the continue"
        session.pump(0.05)
    session.settle()
    session.shows(*expected.view(0, typing=b"3 51"), timeout=0)
    above, prompt = shown_after(program, lines, 0)
    goes_on_as_piped(session, program, lines, 0, [above, prompt], ["42\n", "0\n"])


def ignored_signals_stay_ignored(program, term, locale):
    """Started with SIGINT and SIGHUP ignored, as a shell's background job
    and nohup start a program: Ctrl-C and a hang-up signal at a prompt do
    nothing, and the run goes on to its end."""
    lines = ("3 5142", "0")
    session = Session(program, term, locale,
                      argv=["/bin/sh", "-c", 'trap "" INT HUP; exec "$0" "$@"', *command(program)])
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type_key_by_key("3 51")
    # The terminal takes Ctrl-C for its signal: the program never reads it.
    session.type("\x03")
    os.kill(session.child.pid, signal.SIGHUP)
    session.type_key_by_key("42")
    session.shows(*expected.view(0, typing=b"3 5142"))
    above, prompt = shown_after(program, lines, 0)
    goes_on_as_piped(session, program, lines, 0, [above, prompt], ["\n", "0\n"])


def interrupted(key, sig):
    """Ctrl-C or Ctrl-\\ (or the signal sent from outside, where `key` is
    None) in the middle of a line ends the run by its signal, with the typed
    text on the screen and the terminal back in line mode with echo."""
    def case(program, term, locale):
        session = Session(program, term, locale)
        expected = Expected(program, typed("1"))
        session.shows(*expected.view(0))
        session.type("1\n")
        session.shows(*expected.view(1))
        session.type("90")
        session.shows(*expected.view(1, typing=b"90"))
        if key is None:
            os.kill(session.child.pid, sig)
        else:
            session.type(key)
        status = session.finish()
        modes_after = session.modes_at_the_end
        assert status == -sig, f"exit status {status}"
        assert modes_after == (True, True), f"the terminal was left as {modes_after}"
    case.__name__ = f"interrupted_by_{sig.name}"
    return case


# --- The terminal as standard input only, and its modes -------------------

class Terminal:
    """The program on a pseudo-terminal of its own making, for what pexpect
    does not do: standard output elsewhere, a terminal that is not the
    controlling one, its modes read while the program waits."""

    def __init__(self, program, term, stdout=None, controlling=True, sigpipe=signal.SIG_DFL):
        self.master, self.slave = pty.openpty()

        def take_terminal():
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


def the_editor_under_any_term(program):
    """While the program waits for a line, the editor has the terminal under
    any TERM or none: no line mode, no echo, no flow control (Ctrl-S cannot
    freeze the screen). Once the program has gone, the terminal is as it was
    found. Unset, empty or dumb, it was sent no control sequence."""
    for term in (None, "", "dumb", "xterm", UNKNOWN_TERM):
        t = Terminal(program, term)
        t.read_until(MENU_PROMPT)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and t.modes() == (True, True):
            time.sleep(0.01)
        modes, flow_control = t.modes(), flow_control_of(t.slave)
        os.write(t.master, b"0\n")
        t.read_until(FAREWELL.rstrip())
        assert t.ended() == 0
        assert cursor_moves(term) or b"\x1b" not in t.seen, (term, t.seen[-300:])
        after = t.modes(), flow_control_of(t.slave)
        t.close()
        assert (modes, flow_control) == ((False, False), False), (term, modes, flow_control)
        assert after == ((True, True), True), (term, after)
        print(f"TERM={term!r}: the editor, without flow control; the terminal given back")


def flow_control_of(fd):
    return bool(termios.tcgetattr(fd)[0] & termios.IXON)


def hang_ups(program):
    """The terminal goes away, while the program waits at a prompt or before
    it has read at all. Reading it fails: status 1, with the output on the
    same terminal, on another one or in a pipe, with and without the editor
    (not the controlling terminal, so that no signal ends the program
    first)."""
    for term in ("dumb", "xterm"):
        for output in ("the same terminal", "another terminal", "a pipe"):
            for waiting in (True, False):
                other = pty.openpty() if output == "another terminal" else \
                    os.pipe() if output == "a pipe" else None
                t = Terminal(program, term, stdout=None if other is None else other[1],
                             controlling=False)
                if other is not None:
                    os.close(other[1])
                if waiting:
                    t.read_until(MENU_PROMPT, fd=None if other is None else other[0])
                os.close(t.master)
                status = t.ended()
                t.close()
                if other is not None:
                    os.close(other[0])
                when = "while it waits" if waiting else "before it reads"
                assert status == 1, (term, output, when, status)
                print(f"TERM={term!r}: hang-up {when}, output to {output}: status 1")


def output_gone_with_the_terminal_open(program):
    """Standard output is a pipe whose reader has gone (SIGPIPE ignored) and
    standard input a terminal that stays open: nothing can be shown, so the
    program ends at once with status 1, reading nothing."""
    for term in ("dumb", "xterm"):
        read_end, write_end = os.pipe()
        os.close(read_end)
        t = Terminal(program, term, stdout=write_end, sigpipe=signal.SIG_IGN)
        os.close(write_end)
        status = t.ended(timeout=10)
        t.close()
        assert status == 1, (term, status)
        print(f"TERM={term!r}: output gone, terminal open: status 1")


def typed_with_the_output_piped_on(program):
    """Typed at a terminal, the output piped on: read plainly, and every byte
    as stored, the ESC of a name included, as from a script."""
    steps = ESCAPE_IN_A_NAME
    read_end, write_end = os.pipe()
    t = Terminal(program, "xterm", stdout=write_end)
    os.close(write_end)
    for step in steps:
        os.write(t.master, step.keys)
    output = b""
    for piece in iter(lambda: os.read(read_end, 4096), b""):
        output += piece
    os.close(read_end)
    assert t.ended() == 0
    t.close()
    scripted = piped(program, tuple(step.line for step in steps))
    assert b"902 5550000 A\x1b[31mBLee\n" in scripted
    assert output == scripted, output[-300:]


def stored_from_a_pipe(name, masked, rows=ROWS):
    """A name piped in holds a control character. With the output at a
    terminal (or a console), the screen is the one the same script gives
    with '?' in its place; through a pipe, the byte comes back."""
    def case(program):
        script = lambda n: (b"1", b"990", n, b"Lee", b"5550000", b"3 990", b"4 990", n, b"Roe",
                            b"5550001", b"5", b"0")
        through_a_pipe = piped(program, script(name))
        reference = piped(program, script(masked))
        assert through_a_pipe.count(name) == 3, through_a_pipe[-400:]
        assert through_a_pipe.replace(name, masked) == reference
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, COLUMNS, 0, 0))
        process = subprocess.Popen(command(program), stdin=subprocess.PIPE, stdout=slave,
                                   stderr=subprocess.PIPE, env=environment("xterm", {}),
                                   preexec_fn=tied())
        os.close(slave)
        process.stdin.write(b"".join(line + b"\n" for line in script(name)))
        process.stdin.close()
        screen = Screen(rows)
        stream = pyte.ByteStream(screen)
        while True:
            try:
                piece = os.read(master, 4096)
            except OSError:  # the terminal is closed once the program has gone
                break
            if not piece:
                break
            stream.feed(piece)
        os.close(master)
        assert process.wait(timeout=30) == 0
        assert process.stderr.read() == b""
        wanted = Screen(rows)
        pyte.ByteStream(wanted).feed(terminal_bytes(reference))
        got = view(screen)
        assert got == view(wanted), difference(got, view(wanted))
    return case


# The tour of every row, with names in several scripts (Wine's console shows
# no character beyond U+FFFF, so none is typed here).
TOUR = [line.rstrip(b"\n") for line in
        open(os.path.join(os.path.dirname(__file__), "transcripts", "tour.in"), "rb")]
CONSOLE_TOUR = typed(*TOUR[:-1], "1", "777", "José Müller", "5550001", "1 778 Çelik 李",
                     "5550002", "1 779 Ωμέγα Жуков 5550003", "3 777", "3 778", "3 779", "5", "0")


def windows_console(program):
    """The Windows build typed at a console (Wine gives a program started on
    a pseudo-terminal one): after each line the screen is the piped
    transcript with the typed lines after their prompts, each text shown
    once, on a screen tall enough that nothing scrolls away; status 0."""
    rows = 400
    expected = Expected(program, CONSOLE_TOUR, rows)
    # The piped runs the screens are judged by, all at once: each is a
    # start of Wine. (Imported here alone: its import is a fifth of every
    # case's start.)
    import concurrent.futures
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(expected.waiting_after, range(len(expected.lines) + 1)))
    # Wine reads the terminal's keys by the locale: a UTF-8 terminal's.
    session = Session(program, "xterm", LOCALES["C.UTF-8"], rows=rows)
    started = time.monotonic()
    for answered, step in enumerate(CONSOLE_TOUR):
        session.shows(*expected.view(answered), timeout=30)
        # Enter at a console is a carriage return.
        session.type(step.keys.replace(b"\n", b"\r"))
    wanted, left_out = expected.view(len(CONSOLE_TOUR), ended=True)
    status = session.finish()
    assert status == 0, f"exit status {status}"
    got = view(session.screen, left_out)
    assert got == wanted, difference(got, wanted)
    print(f"typed at the console in {time.monotonic() - started:.1f} s")


def sessions_at_every_terminal(steps):
    def case(program):
        for term in ("xterm", "dumb", None):
            for locale_name, locale in LOCALES.items():
                run_session(program, steps, term, locale)
                print(f"TERM={term!r}, {locale_name}: passed")
    return case


# Where the locale has no part in what is tried (signals).
ONE_LOCALE = {"C.UTF-8": LOCALES["C.UTF-8"]}


def at_the_editor(session, terms=("xterm",), locales=LOCALES):
    def case(program):
        for term in terms:
            for locale_name, locale in locales.items():
                session(program, term, locale)
                print(f"TERM={term!r}, {locale_name}: passed")
    return case


CASES = {
    "insert-find-update-list": sessions_at_every_terminal(INSERT_FIND_UPDATE_LIST),
    "names-in-any-script": sessions_at_every_terminal(NAMES_IN_ANY_SCRIPT),
    "tab-separates": sessions_at_every_terminal(TAB_SEPARATES),
    "ends-with-ctrl-d": sessions_at_every_terminal(ENDS_WITH_CTRL_D),
    "escape-in-a-name": sessions_at_every_terminal(ESCAPE_IN_A_NAME),
    "wider-than-the-terminal": sessions_at_every_terminal(WIDER_THAN_THE_TERMINAL),
    "editing": at_the_editor(session_of(EDITING), EVERY_TERM),
    "where-a-line-ends": at_the_editor(session_of(WHERE_A_LINE_ENDS), EVERY_TERM),
    "marks": at_the_editor(session_of(MARKS), EVERY_TERM),
    "nothing-else-is-live": at_the_editor(session_of(NOTHING_ELSE_IS_LIVE), EVERY_TERM),
    "at-the-margin": at_the_editor(session_of(AT_THE_MARGIN), ("xterm", UNKNOWN_TERM)),
    "clusters-at-the-margin": at_the_editor(session_of(CLUSTERS_AT_THE_MARGIN),
                                            ("xterm", UNKNOWN_TERM)),
    "clusters-at-the-margin-unanswered": at_the_editor(
        session_of(CLUSTERS_AT_THE_MARGIN, answers=False), locales=ONE_LOCALE),
    "clusters-at-the-margin-in-tmux": at_the_editor(session_of(CLUSTERS_AT_THE_MARGIN, True),
                                                    locales=ONE_LOCALE),
    "ambiguous-at-the-margin": at_the_editor(session_of(AMBIGUOUS_AT_THE_MARGIN),
                                            ("xterm", UNKNOWN_TERM), ONE_LOCALE),
    "ambiguous-wide-at-the-margin": at_the_editor(ambiguous_wide(session_of(AMBIGUOUS_AT_THE_MARGIN)),
                                                 ("xterm", UNKNOWN_TERM), ONE_LOCALE),
    "zwj-family-at-home-and-end": at_the_editor(session_of(ZWJ_FAMILY_AT_HOME_AND_END),
                                                ("xterm", UNKNOWN_TERM)),
    "zwj-family-at-home-and-end-in-tmux": at_the_editor(
        session_of(ZWJ_FAMILY_AT_HOME_AND_END, True), locales=ONE_LOCALE),
    "resized-twice": at_the_editor(resized_twice(False), ("xterm", UNKNOWN_TERM, "dumb")),
    "resized-twice-reflowing": at_the_editor(resized_twice(True), ("xterm", UNKNOWN_TERM, "dumb")),
    "resized-twice-in-tmux": at_the_editor(resized_twice(IN_TMUX), ("xterm", "dumb"),
                                           ONE_LOCALE),
    "resized-without-an-answer": at_the_editor(resized_without_an_answer(False),
                                               locales=ONE_LOCALE),
    "resized-without-an-answer-reflowing": at_the_editor(resized_without_an_answer(True),
                                                         locales=ONE_LOCALE),
    "stopped-and-continued": at_the_editor(stopped_and_continued(False), ("xterm", "dumb")),
    "stopped-and-continued-in-tmux": at_the_editor(stopped_and_continued(IN_TMUX),
                                                   ("xterm", "dumb"), ONE_LOCALE),
    "redrawn": at_the_editor(session_of(REDRAWN)),
    "drawn-at-the-margin": at_the_editor(drawn_at_the_margin, ("xterm", "dumb")),
    "taller-than-the-window": at_the_editor(taller_than_the_window(False),
                                            (UNKNOWN_TERM, "dumb", None)),
    "taller-than-the-window-in-tmux": at_the_editor(taller_than_the_window(IN_TMUX),
                                                    (UNKNOWN_TERM, "dumb"), ONE_LOCALE),
    "full-line-rings-the-bell": at_the_editor(full_line_rings_the_bell, ("xterm", "dumb"),
                                              ONE_LOCALE),
    "read-in-pieces": sessions_at_every_terminal(READ_IN_PIECES),
    "ctrl-l": at_the_editor(ctrl_l_redraws_the_prompt_once, ("xterm", "dumb")),
    "cursor-over-wide-characters": at_the_editor(cursor_over_wide_characters),
    "ctrl-c": at_the_editor(interrupted("\x03", signal.SIGINT)),
    "ctrl-backslash": at_the_editor(interrupted("\x1c", signal.SIGQUIT)),
    "hang-up-signal": at_the_editor(interrupted(None, signal.SIGHUP), locales=ONE_LOCALE),
    "continued-in-place": at_the_editor(continued_in_place, ("xterm", "dumb"), ONE_LOCALE),
    "ignored-signals": at_the_editor(ignored_signals_stay_ignored, locales=ONE_LOCALE),
    **{f"keys-{terminal}": keys_of(terminal) for terminal in TERMINALS},
    "the-editor-under-any-term": the_editor_under_any_term,
    "hang-ups": hang_ups,
    "output-gone-terminal-open": output_gone_with_the_terminal_open,
    "output-piped-on": typed_with_the_output_piped_on,
    # 0x9B alone, which an 8-bit terminal takes as CSI.
    "c1-byte-stored-from-a-pipe": stored_from_a_pipe(b"A\x9b31mB", b"A?31mB"),
}


# What an emulator for another processor cannot show, and why.
NOT_UNDER_AN_EMULATOR = {
    "ctrl-backslash": "the emulator notes on standard error, which the case holds to be empty, "
                      "that the program ended by SIGQUIT",
}

# Run under Wine, for the Windows build.
WINDOWS_CASES = {"windows-console": windows_console,
                 "escape-stored-from-a-pipe": stored_from_a_pipe(b"A\x1b[31mB", b"A?[31mB", 400)}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return
    args = sys.argv[1:]
    if args[0] in ("--emulator", "--wine"):
        global WINDOWS
        EMULATOR.append(args[1])
        WINDOWS = args[0] == "--wine"
        args = args[2:]
    program, case = args
    if EMULATOR and not WINDOWS and case in NOT_UNDER_AN_EMULATOR:
        print(f"{case}: not run under {EMULATOR[0]}: {NOT_UNDER_AN_EMULATOR[case]}")
        sys.exit(SKIPPED)
    (WINDOWS_CASES if WINDOWS else CASES)[case](program)
    print(f"{case}: passed")


if __name__ == "__main__":
    main()
