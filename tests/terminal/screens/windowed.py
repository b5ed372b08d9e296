"""The terminals in a window the cases run in, by the name a case gives
each, and what each shows of given bytes, for the reference."""
import functools

from terminal.common import IN_KITTY, IN_VTE, IN_XTERM
from terminal.screens.relayed import KittyScreen, XtermScreen
from terminal.screens.vte_screen import VteScreen

WINDOWED = {IN_VTE: VteScreen, IN_XTERM: XtermScreen, IN_KITTY: KittyScreen}

# One terminal of each kind draws every reference, cleared before each:
# xterm and kitty take a moment to start. VTE's widget starts at once, and
# a new one draws each, as its flowing of rows again keeps what came before.
_KEPT = {}


def blank(kind, rows):
    if kind is VteScreen:
        return VteScreen(rows)
    if kind not in _KEPT:
        _KEPT[kind] = kind(rows)
    else:
        _KEPT[kind].clear(rows)
    return _KEPT[kind]


@functools.lru_cache(maxsize=None)
def window_rendered(where, pieces, rows):
    """What the terminal `where` names shows of `pieces` (a tuple of bytes as
    a terminal gets them, or a width the window is then made), `rows`
    high."""
    kind = WINDOWED[where]
    screen = blank(kind, rows)
    for piece in pieces:
        if isinstance(piece, int):
            screen.resize(rows, piece)
        else:
            screen.feed(piece)
    shown = screen.snapshot()
    if kind is VteScreen:
        screen.close()
    return shown
