"""The program at a terminal: on a pseudo-terminal that pyte or a terminal
in a window shows, or in a tmux pane."""
from terminal.common import IN_TMUX, ROWS
from terminal.screens.windowed import WINDOWED
from terminal.sessions.pty_session import Session
from terminal.sessions.tmux_session import TmuxSession
from terminal.sessions.window_session import WindowSession


def start(program, term, locale=None, rows=ROWS, reflows=False, argv=None):
    """A session in pyte, flowing its rows again at a resize or not, or in
    tmux or a terminal in a window, as `reflows` names it."""
    if reflows == IN_TMUX:
        return TmuxSession(program, term, locale, rows, argv)
    if reflows in WINDOWED:
        return WindowSession(program, term, WINDOWED[reflows], locale, rows, argv)
    return Session(program, term, locale, rows, argv, reflows=reflows)
