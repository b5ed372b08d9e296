"""The screen a session must show: the program's piped output, each typed
line after the prompt that waited for it, rendered as a terminal would."""
import copy

import pyte

from terminal.common import (
    FAREWELL, IN_TMUX, REAL_TERMINALS, ROWS, as_shown, drawn_by_its_own, piped,
    terminal_bytes, typed)
from terminal.screens.pyte_screen import Screen, view
from terminal.screens.tmux_pane import tmux_rendered
from terminal.screens.windowed import WINDOWED, window_rendered


class Expected:
    """The screen the plain path gives: the piped output, with each typed line
    after the prompt that waited for it, rendered as a terminal would."""

    def __init__(self, program, steps, rows=ROWS, rendered_in=None):
        self.lines = tuple(step.line for step in steps if step.line is not None)
        self.program = program
        self.steps = steps
        self.rows = rows
        # Rendered by a real terminal (tmux, VTE, xterm, kitty), from what
        # pyte was fed.
        self.rendered_in = rendered_in if rendered_in in REAL_TERMINALS else None

    def waiting_after(self, count):
        """Output written before the program waits for line `count` + 1."""
        output = piped(self.program, self.lines[:count])
        assert output.endswith(FAREWELL), output[-200:]
        return output[:-len(FAREWELL)]

    def screen(self, answered, ended):
        """The rendered screen and the rows left out, once `answered` steps
        are typed; `ended` when the program has then ended. The screen is
        the caller's to change when `ended`, and otherwise only to read."""
        self.advance(answered)
        screen = self.rendered
        if ended:
            rest = piped(self.program, self.lines)
            self.feed(terminal_bytes(as_shown(rest[len(self.shown):])))
            # Rendered anew if asked again.
            self.answered = len(self.steps) + 1
        rows = {row - screen.scrolled for row in self.own_rows if row >= screen.scrolled}
        return screen, rows

    def advance(self, answered):
        """Brings the rendered screen to `answered` steps typed and the
        output up to the prompt that waits then, typing each step's line
        after the prompt that waited for it. A session asks for its steps in
        order, so each is rendered once."""
        if getattr(self, "answered", answered + 1) > answered:
            self.rendered = Screen(self.rows)
            self.stream = pyte.ByteStream(self.rendered)
            self.fed = []
            self.own_rows = set()  # counted from the first row ever shown
            self.shown = b""
            self.count = 0
            self.answered = 0
            self.output_up_to_the_prompt()
        for step in self.steps[self.answered:answered]:
            self.answered += 1
            if step.line is None:
                continue
            first_row = self.rendered.scrolled + self.rendered.cursor.y
            self.feed(terminal_bytes(step.line + b"\n"))
            if drawn_by_its_own(step.line):
                self.own_rows.update(range(first_row,
                                           self.rendered.scrolled + self.rendered.cursor.y))
            self.count += 1
            self.output_up_to_the_prompt()

    def output_up_to_the_prompt(self):
        before = self.waiting_after(self.count)
        self.feed(terminal_bytes(as_shown(before[len(self.shown):])))
        self.shown = before

    def feed(self, data):
        self.stream.feed(data)
        self.fed.append(data)

    def view(self, answered, ended=False, typing=b""):
        """What `Session.shows` waits for: the view and the rows left out,
        with `typing` typed after the last prompt."""
        screen, own_rows = self.screen(answered, ended)
        if self.rendered_in:
            assert not own_rows, "a line the terminal draws its own way"
            return view(rendered(self.fed + [typing], self.rows, self.rendered_in)), own_rows
        if typing:
            screen = copy.deepcopy(screen)
            pyte.ByteStream(screen).feed(typing)
        return view(screen, own_rows), own_rows


def rendered(pieces, rows=ROWS, reflows=False):
    """A screen fed `pieces` in turn: bytes as a terminal gets them, or a
    width the screen is then made; tmux's, or a terminal's in a window,
    where `reflows` names one."""
    if reflows == IN_TMUX:
        return tmux_rendered(pieces, rows)
    if reflows in WINDOWED:
        return window_rendered(reflows, tuple(pieces), rows)
    screen = Screen(rows, reflows=reflows)
    stream = pyte.ByteStream(screen)
    for piece in pieces:
        if isinstance(piece, int):
            screen.resize(rows, piece)
        else:
            stream.feed(piece)
    return screen


def shown_after(program, lines, count):
    """What the screen has been sent before the program waits for line
    `count` + 1, each typed line after its prompt, split where the prompt it
    waits under begins, as a terminal gets it."""
    output = Expected(program, typed(*lines)).waiting_after(0) + \
        typed_after_prompts(program, lines, 0, count)
    start = output.rfind(b"\n") + 1
    return terminal_bytes(as_shown(output[:start])), output[start:]


def typed_after_prompts(program, lines, count, upto):
    """The output from the prompt of line `count` + 1 on, with the lines up to
    `upto` typed, each after the prompt that waited for it."""
    expected = Expected(program, typed(*lines))
    shown = expected.waiting_after(count)
    out = b""
    for n in range(count, upto):
        waiting = expected.waiting_after(n + 1) if n + 1 < len(lines) else \
            piped(program, expected.lines)
        out += expected.lines[n] + b"\n" + waiting[len(shown):]
        shown = waiting
    return out
