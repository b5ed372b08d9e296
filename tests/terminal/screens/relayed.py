"""xterm and kitty, in windows of their own on the test's X server: each
runs the relay (relay.py) as its program, which hands the test the bytes
the terminal sends and draws what the test sends, unchanged. The program's
output goes to the terminal that way, and the terminal's answers to its
questions come back to the program; the window is resized as a person
resizes it, and the whole screen and the cursor are read back from the
terminal itself.

- xterm keeps its rows at a resize. Its screen is read by printing it
  (media copy, CSI i) to a file; the cursor by its extended report
  (DECXCPR, CSI ? 6 n), which the program never asks for, and whose answer
  also says that the terminal has drawn all it was sent before.
- kitty flows its rows again and moves the cursor as it does so, and
  erases a prompt marked as shells mark theirs. Its screen is read through
  its remote control, sent in-band (DCS @kitty-cmd), the cursor as
  xterm's."""
import fcntl
import json
import os
import re
import select
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

from lifeline import tied
from terminal.common import COLUMNS
from terminal.screens.tmux_pane import PaneScreen
from terminal.screens.xvfb import display

RELAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "relay.py")
WHERE_IS_THE_CURSOR = b"\x1b[?6n"
# The answers the test asks for itself, never passed to the program.
OWN_ANSWER = re.compile(rb"\x1b\[\?(\d+);(\d+)(?:;\d+)?R|\x1bP@kitty-cmd(.*?)\x1b\\", re.DOTALL)
# The wide character's second cell, as xterm prints it.
SECOND_CELL = "\uffff"


class RelayedScreen:
    """The terminal in its window, fed bytes and read back; `answer` gets
    what the terminal answers the program's questions with."""

    def __init__(self, rows, answer=None):
        display()
        self.folder = tempfile.TemporaryDirectory()
        path = os.path.join(self.folder.name, "relay")
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(path)
        listener.listen(1)
        self.process = subprocess.Popen(
            self.command(rows, [sys.executable, RELAY, path]), env=self.environment(),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            cwd=self.folder.name, preexec_fn=tied())
        deadline = time.monotonic() + 30
        while not select.select([listener], [], [], 0.1)[0]:
            assert self.process.poll() is None, f"{self.NAME} ended as it started"
            assert time.monotonic() < deadline, f"{self.NAME} never ran its program"
        self.link, _ = listener.accept()
        listener.close()
        self.pending = b""
        self.answer = None
        tty_name = self.receive_line()
        self.tty = os.open(tty_name, os.O_RDWR | os.O_NOCTTY)
        self.wait_for_size(rows, COLUMNS)
        self.settle()
        self.answer = answer
        self.shown = None

    def environment(self):
        return dict(os.environ)

    def receive_line(self):
        while b"\n" not in self.pending:
            self.receive(time.monotonic() + 10)
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def receive(self, deadline):
        assert select.select([self.link], [], [], max(0.0, deadline - time.monotonic()))[0], \
            f"{self.NAME} stopped answering"
        data = self.link.recv(1 << 16)
        assert data, f"{self.NAME} went"
        self.pending += data

    def own_answer(self, timeout=10.0):
        """Waits for the answer to a question of the test's own; passes what
        comes before it to the program."""
        deadline = time.monotonic() + timeout
        while True:
            match = OWN_ANSWER.search(self.pending)
            if match:
                self.pass_on(self.pending[:match.start()])
                self.pending = self.pending[match.end():]
                return match
            # All but what may begin an answer of the test's own goes on now.
            keep = self.pending.rfind(b"\x1b")
            keep = len(self.pending) if keep < 0 else keep
            self.pass_on(self.pending[:keep])
            self.pending = self.pending[keep:]
            self.receive(deadline)

    def pass_on(self, data):
        if data and self.answer is not None:
            self.answer(data)

    def size(self):
        rows, columns, _, _ = struct.unpack("HHHH", fcntl.ioctl(self.tty, termios.TIOCGWINSZ,
                                                                 bytes(8)))
        return rows, columns

    def settle(self):
        """Waits until the terminal has drawn all it was sent, and takes
        where its cursor is."""
        self.link.sendall(WHERE_IS_THE_CURSOR)
        match = self.own_answer()
        assert match.group(1), "a remote control answer where the cursor's was awaited"
        self.cursor = int(match.group(2)) - 1, int(match.group(1)) - 1

    def feed(self, data):
        self.link.sendall(data)
        self.settle()
        self.shown = None

    def resize(self, rows, columns):
        """The window made `columns` wide and `rows` high, in cells."""
        self.ask_for_size(rows, columns)
        self.wait_for_size(rows, columns)
        self.settle()
        self.shown = None

    def wait_for_size(self, rows, columns):
        deadline = time.monotonic() + 10
        while self.size() != (rows, columns):
            assert time.monotonic() < deadline, f"{self.NAME} stayed {self.size()}"
            time.sleep(0.005)

    def snapshot(self):
        """The screen as it stands, rows and cursor, read as a pane's is:
        read again only once it has been sent something or resized."""
        if self.shown is None:
            rows, columns = self.size()
            shown = self.rows_shown(rows)
            assert len(shown) == rows, f"{self.NAME} showed {len(shown)} rows of {rows}"
            self.settle()
            x, y = self.cursor
            self.shown = PaneScreen(shown, x, y, columns)
            self.shown.reflows = self.REFLOWS
        return self.shown

    def clear(self, rows):
        """Blank again as it started, for the next reference: no rows kept
        above, nothing marked, `rows` high and COLUMNS wide."""
        self.feed(b"\x1bc\x1b[H\x1b[2J\x1b[3J")
        if self.size() != (rows, COLUMNS):
            self.resize(rows, COLUMNS)

    def close(self):
        self.link.close()
        os.close(self.tty)
        self.process.kill()
        self.process.wait()
        self.folder.cleanup()


class XtermScreen(RelayedScreen):
    NAME = "xterm"
    REFLOWS = False

    def command(self, rows, program):
        self.printed = os.path.join(self.folder.name, "printed")
        open(self.printed, "wb").close()
        resources = {"printerCommand": f"cat >> {self.printed}", "printAttributes": "0",
                     "allowWindowOps": "true", "saveLines": "1000", "faceName": "Monospace",
                     "faceSize": "10"}
        options = [arg for name, value in resources.items()
                   for arg in ("-xrm", f"XTerm*{name}: {value}")]
        return ["xterm", "-geometry", f"{COLUMNS}x{rows}", *options, "-e", *program]

    def ask_for_size(self, rows, columns):
        # What a window manager does when a person drags the window's edge:
        # the window is made that size, and xterm takes it from there.
        self.link.sendall(b"\x1b[8;%d;%dt" % (rows, columns))

    def rows_shown(self, rows):
        start = os.path.getsize(self.printed)
        self.feed(b"\x1b[i")
        deadline = time.monotonic() + 10
        while True:
            with open(self.printed, "rb") as f:
                f.seek(start)
                printed = f.read().decode()
            if printed.count("\n") >= rows:
                return [row.replace(SECOND_CELL, "") for row in printed.split("\n")[:rows]]
            assert time.monotonic() < deadline, f"xterm printed {printed!r}"
            time.sleep(0.002)


class KittyScreen(RelayedScreen):
    NAME = "kitty"
    REFLOWS = True
    VERSION = [0, 26, 5]

    def environment(self):
        # kitty draws with OpenGL, which Xvfb has only in software.
        return {**os.environ, "LIBGL_ALWAYS_SOFTWARE": "1"}

    def command(self, rows, program):
        options = {"allow_remote_control": "yes", "initial_window_width": f"{COLUMNS}c",
                   "initial_window_height": f"{rows}c", "remember_window_size": "no",
                   "window_padding_width": "0", "scrollback_lines": "1000",
                   "confirm_os_window_close": "0", "enable_audio_bell": "no",
                   "shell_integration": "disabled"}
        return ["kitty", "--config", "NONE",
                *[arg for name, value in options.items() for arg in ("-o", f"{name}={value}")],
                *program]

    def remote(self, command, **payload):
        """What kitty answers a command of its remote control."""
        message = {"cmd": command, "version": self.VERSION, "no_response": False,
                   "payload": {"self": True, **payload}}
        self.link.sendall(b"\x1bP@kitty-cmd" + json.dumps(message).encode() + b"\x1b\\")
        match = self.own_answer()
        assert match.group(3) is not None, "a cursor's report where kitty's answer was awaited"
        answer = json.loads(match.group(3))
        assert answer.get("ok"), f"kitty @ {command}: {answer}"
        return answer.get("data")

    def ask_for_size(self, rows, columns):
        self.remote("resize-os-window", width=columns, height=rows, unit="cells",
                    incremental=False, action="resize")

    def rows_shown(self, rows):
        # Each row ends in a carriage return, and one that does not go on
        # in the next in a line feed after it; with no markers the rows of a
        # flowed line would come joined.
        text = self.remote("get-text", extent="screen", wrap_markers=True)
        return re.split(r"\r\n?", text)[:rows]
