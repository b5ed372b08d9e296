"""The program on a pseudo-terminal whose output VTE draws, and whose
questions VTE answers (tests/terminal/screens/vte_screen.py)."""
import os

import pexpect

from terminal.common import ROWS
from terminal.screens.vte_screen import VteScreen
from terminal.sessions.pty_session import Session


class VteSession(Session):
    """As a Session, the screen VTE's: read back after each piece it is fed."""

    def __init__(self, program, term, locale=None, rows=ROWS, argv=None):
        super().__init__(program, term, locale, rows, argv, answers=False)
        fd = self.child.child_fd
        self.vte = VteScreen(rows, lambda data: os.write(fd, data))
        self.screen = self.vte.snapshot()

    def pump(self, timeout):
        try:
            piece = self.child.read_nonblocking(1 << 16, timeout=timeout)
            self.received += piece
            self.vte.feed(piece)
        except pexpect.TIMEOUT:
            self.vte.settle()
        except pexpect.EOF:
            self.ended = True
        self.screen = self.vte.snapshot()

    def resize(self, rows, columns):
        self.vte.resize(rows, columns)
        self.child.setwinsize(rows, columns)
        self.screen = self.vte.snapshot()

    def finish(self, timeout=10.0):
        status = super().finish(timeout)
        self.screen = self.vte.snapshot()
        self.vte.close()
        return status
