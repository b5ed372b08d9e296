"""The program at a terminal: on a pseudo-terminal that pyte shows, or in a
tmux pane."""
from terminal.common import IN_TMUX, ROWS
from terminal.sessions.pty_session import Session
from terminal.sessions.tmux_session import TmuxSession


def start(program, term, locale=None, rows=ROWS, reflows=False, argv=None):
    """A session in pyte, flowing its rows again at a resize or not, or in
    tmux."""
    if reflows == IN_TMUX:
        return TmuxSession(program, term, locale, rows, argv)
    return Session(program, term, locale, rows, argv, reflows=reflows)
