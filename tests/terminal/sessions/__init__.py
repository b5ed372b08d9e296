"""The program at a terminal: on a pseudo-terminal that pyte or VTE shows,
or in a tmux pane."""
from terminal.common import IN_TMUX, IN_VTE, ROWS
from terminal.sessions.pty_session import Session
from terminal.sessions.tmux_session import TmuxSession
from terminal.sessions.vte_session import VteSession


def start(program, term, locale=None, rows=ROWS, reflows=False, argv=None):
    """A session in pyte, flowing its rows again at a resize or not, or in
    tmux."""
    if reflows == IN_TMUX:
        return TmuxSession(program, term, locale, rows, argv)
    if reflows == IN_VTE:
        return VteSession(program, term, locale, rows, argv)
    return Session(program, term, locale, rows, argv, reflows=reflows)
