"""VTE, the engine of GNOME Terminal, Tilix and xfce4-terminal: it flows its
rows again at a resize, keeping the cursor on its cell, and marks a row
that ran past the margin as going on in the next. A terminal widget of the
test's own in a GTK window, on a virtual X server (Xvfb) of its own that
goes with the test, fed what the program writes as a terminal gets it,
answering the program's questions itself, resized as a person resizes it
(the window: VTE's own set_size() is undone by the window's next
allocation), and read back row by row with its cursor."""
import time

from terminal.common import COLUMNS
from terminal.screens.tmux_pane import PaneScreen
from terminal.screens.xvfb import display


def _gtk():
    display()
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("Vte", "2.91")
    from gi.repository import GLib, Gtk, Pango, Vte
    # VTE 0.70 warns of the attributes that get_text_range() hands back,
    # which Python cannot leave out.
    GLib.log_set_handler("VTE", GLib.LogLevelFlags.LEVEL_WARNING, lambda *_: None)
    return Gtk, Pango, Vte


class VteScreen:
    """One terminal widget in a window of its own; `answer` gets what VTE
    answers the program's questions with."""

    NAME = "VTE"

    def __init__(self, rows, answer=None):
        self.gtk, pango, vte = _gtk()
        self.window = self.gtk.Window()
        self.terminal = vte.Terminal()
        self.terminal.set_font(pango.FontDescription("Monospace 10"))
        self.terminal.set_scrollback_lines(1000)
        if answer is not None:
            self.terminal.connect("commit", lambda _, text, size: answer(text.encode()))
        self.window.add(self.terminal)
        self.terminal.set_size(COLUMNS, rows)
        self.window.show_all()
        self.settle()
        assert (self.columns, self.lines) == (COLUMNS, rows), (self.columns, self.lines)

    @property
    def columns(self):
        return self.terminal.get_column_count()

    @property
    def lines(self):
        return self.terminal.get_row_count()

    def settle(self):
        """Lets VTE take what it was fed and draw it: it does so from the main
        loop, a piece at a time, on timers of its own: done once the loop has
        had nothing to do for a while."""
        quiet_since = time.monotonic()
        while time.monotonic() - quiet_since < 0.03:
            while self.gtk.events_pending():
                self.gtk.main_iteration_do(False)
                quiet_since = time.monotonic()
            time.sleep(0.002)

    def feed(self, data):
        self.terminal.feed(data)
        self.settle()

    def resize(self, rows, columns):
        """The window made `columns` wide and `rows` high, in cells."""
        padding = self.terminal.get_style_context().get_padding(self.terminal.get_state_flags())
        self.window.resize(self.terminal.get_char_width() * columns + padding.left + padding.right,
                           self.terminal.get_char_height() * rows + padding.top + padding.bottom)
        deadline = time.monotonic() + 10
        while (self.columns, self.lines) != (columns, rows):
            assert time.monotonic() < deadline, f"VTE stayed {self.columns}x{self.lines}"
            self.settle()

    def snapshot(self):
        """The screen as it stands, rows and cursor, read as a pane's is."""
        # The screen is the buffer's last rows, scrollback above them; the
        # adjustment's value follows them a moment late after a resize.
        adjustment = self.terminal.get_vadjustment()
        top = int(adjustment.get_upper() - adjustment.get_page_size())
        # The range ends before its end column: every column up to the
        # margin, the last one included.
        rows = [self.terminal.get_text_range(top + y, 0, top + y, self.columns, None)[0]
                .rstrip("\n") for y in range(self.lines)]
        cursor = self.terminal.get_cursor_position()
        return PaneScreen(rows, cursor.column, cursor.row - top, self.columns)

    def close(self):
        self.window.destroy()
        self.settle()

