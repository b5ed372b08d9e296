"""The program in a tmux pane, typed at with send-keys."""
import os
import shlex
import tempfile
import time

from terminal.common import ROWS, command, environment, line_mode_and_echo, stat_fields
from terminal.screens.tmux_pane import tmux
from terminal.sessions.pty_session import Session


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
