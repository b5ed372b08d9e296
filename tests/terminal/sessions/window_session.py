"""The program on a pseudo-terminal whose output a terminal in a window
draws (VTE, xterm or kitty: tests/terminal/screens/), and whose questions
that terminal answers."""
import os

import pexpect

from terminal.common import ROWS
from terminal.sessions.pty_session import Session


class WindowSession(Session):
    """As a Session, the screen a terminal's in a window (`kind`, a class of
    tests/terminal/screens/windowed.py): read back after each piece it is
    fed."""

    def __init__(self, program, term, kind, locale=None, rows=ROWS, argv=None):
        super().__init__(program, term, locale, rows, argv, answers=False)
        fd = self.child.child_fd
        self.terminal = kind(rows, lambda data: os.write(fd, data))
        self.screen = self.terminal.snapshot()

    def pump(self, timeout):
        try:
            piece = self.child.read_nonblocking(1 << 16, timeout=timeout)
            self.received += piece
            self.terminal.feed(piece)
        except pexpect.TIMEOUT:
            self.terminal.settle()
        except pexpect.EOF:
            self.ended = True
        self.screen = self.terminal.snapshot()

    def resize(self, rows, columns):
        self.terminal.resize(rows, columns)
        self.child.setwinsize(rows, columns)
        self.screen = self.terminal.snapshot()

    def finish(self, timeout=10.0):
        status = super().finish(timeout)
        self.screen = self.terminal.snapshot()
        self.terminal.close()
        return status
