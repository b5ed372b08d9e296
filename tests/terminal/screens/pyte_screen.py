"""pyte's screen, drawing as xterm does, with what the tests need of it: the
rows it scrolled away counted, clusters and wide characters drawn as
terminals draw them, and, where asked, its rows flowed again at a resize as
most terminals but xterm do. Its own `display` and the comparison of two
screens' views."""
import functools
import unicodedata

from pyte import modes as mo
import pyte
import wcwidth

from terminal.common import COLUMNS, ROWS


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

    def erase_in_line(self, how=0, *args, **kwargs):
        # A row erased whole no longer goes on in the next, as VTE has it:
        # a row's mark that it goes on is its own.
        if how == 2:
            self.wrapped.discard(self.scrolled + self.cursor.y + 1)
        super().erase_in_line(how, *args, **kwargs)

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


def last_row_beginning(rows, prompt):
    """The last of `rows` (text) that begins with `prompt`; 0 where none
    does."""
    return max((y for y, row in enumerate(rows) if row.startswith(prompt)), default=0)


def from_the_prompt(got, wanted, prompt):
    """Two views (rows, cursor) from the last row of each that begins with
    `prompt` on, as many rows above it as both have: for a terminal that
    flows its rows again, where they then stand on the screen depends on
    all it has held, which a transcript does not share."""
    above = min(last_row_beginning(got[0], prompt), last_row_beginning(wanted[0], prompt))

    def cut(shown):
        rows, (x, y) = shown
        top = last_row_beginning(rows, prompt) - above
        return rows[top:], (x, y - top)
    return cut(got), cut(wanted)


def difference(got, wanted):
    (got_rows, got_cursor), (wanted_rows, wanted_cursor) = got, wanted
    for y in range(max(len(got_rows), len(wanted_rows))):
        a = got_rows[y] if y < len(got_rows) else "<none>"
        b = wanted_rows[y] if y < len(wanted_rows) else "<none>"
        if a != b:
            context = "\n".join(got_rows[max(0, y - 4):y + 2])
            return f"row {y}: {a!r}, wanted {b!r}\nscreen there:\n{context}"
    return f"cursor at {got_cursor}, wanted at {wanted_cursor}"
