"""Resizes, in terminals that keep their rows and in those that flow them
again, answered and unanswered, and a line taller than the window."""
import time

import wcwidth

from terminal.common import (
    CTRL_U, CTRL_Y, END, HOME, IN_VTE, LEFT, ROWS, cursor_moves, flows_again, typed)
from terminal.expected import Expected, rendered, shown_after
from terminal.runs import goes_on_as_piped, type_lines
from terminal.screens.pyte_screen import last_row_beginning, view
from terminal.sessions import start
from terminal.sessions.pty_session import Session


def resized_twice(reflows, back=0, widths=(60, 80)):
    """A name wider than the terminal is typed at 100 columns, and the cursor
    taken `back` characters back into it; the terminal is made as wide as
    each of `widths` in turn (60, then 80), as a person drags its window, in
    a terminal that keeps its rows as they are or in one that flows them
    again at the new width (`reflows`). Each time the terminal is asked once where its cursor is,
    which tells the two apart, and the prompt and the line are drawn whole
    at the new width where they began, with no stale row, the rows above as
    the terminal has them, and the cursor where it was in the line; then
    the line is edited at both ends, and Enter gives what the screen showed.
    A terminal that cannot move its cursor is asked nothing and gets the
    line again below."""
    def case(program, term, locale):
        # Letters of no ambiguous width, which the program would measure.
        name = "ä" * 50 + "李" * 20 + "a" * 30
        lines = ("1", "909", "Q" + name + "Z", "Lee 5550009 3 909 0")
        session = start(program, term, locale, reflows=reflows)
        expected = Expected(program, typed(*lines))
        type_lines(session, expected, lines, 2)
        session.type(name + LEFT * back)
        before_the_cursor = name[:len(name) - back].encode()
        (rows, _), left_out = expected.view(2, typing=name.encode())
        (_, cursor), _ = expected.view(2, typing=before_the_cursor)
        session.shows((rows, cursor), left_out)
        above, prompt = shown_after(program, lines, 2)
        name_line = prompt + name.encode()
        moves = cursor_moves(term)
        # Where the terminal flows its rows again, the line flows with the
        # rest, and what it shows is what it makes of the piped transcript
        # (tmux may scroll it a row); where it does not, the line is drawn
        # again where it began.
        flows = flows_again(reflows) or not moves
        # Where VTE's rows then stand is its own.
        judged_from = prompt.decode() if reflows == IN_VTE else None
        drawn = [above, name_line] if flows else [above]
        for asked, width in enumerate(widths, 1):
            session.resize(ROWS, width)
            drawn += [width] if moves else [width, b"\r\n" + name_line]
            # A terminal that flows its rows again may show the line right
            # before the program draws it: the question comes first, then
            # the line drawn again.
            if moves:
                session.received_count(b"\x1b[6n", asked)
                session.drawn_again_after(b"\x1b[6n")
            screen = rendered(drawn + ([] if flows else [name_line]), ROWS, reflows)
            rows, cursor = view(screen)
            if back:
                cursor = place_in_the_line(screen, prompt, prompt + before_the_cursor)
            session.shows((rows, cursor), (), prompt=judged_from)
            assert session.received.count(b"\x1b[6n") == (asked if moves else 0)
        session.type(HOME + "Q" + END + "Z")
        if moves:
            if flows:
                drawn += [back_to_the_line(rendered(drawn, ROWS, reflows), prompt)]
            drawn += [prompt]
            session.shows(view(rendered(drawn + [lines[2].encode()], ROWS, reflows)), (),
                          prompt=judged_from)
        else:
            # An edit above the cursor's row: the line on one row below it,
            # then whole there once taken.
            whole = (prompt + lines[2].encode()).decode()
            session.shows_on_one_row(drawn + [b"\r\n"], whole, len(whole))
            drawn += [b"\r\n" + prompt]
        goes_on_as_piped(session, program, lines, 2, drawn, ["\n", lines[3] + "\n"], ROWS,
                         reflows, judged_from)
    return case


def place_in_the_line(screen, prompt, text):
    """Where the cursor stands before the character after `text` in the line
    that begins on the last row of `screen` to begin with `prompt`: the
    rows' cells filled in turn, a wide character that does not fit a row's
    end on the next."""
    y = last_row_beginning(view(screen)[0], prompt.decode())
    x = 0
    for char in text.decode():
        width = wcwidth.wcwidth(char)
        if x + width > screen.columns:
            x, y = 0, y + 1
        x += width
    return (0, y + 1) if x == screen.columns else (x, y)


def back_to_the_line(screen, prompt):
    """What takes the cursor of `screen` back to the start of the last row
    that begins with `prompt`, erasing from there on: the line there written
    anew."""
    rows, (_, y) = view(screen)
    start = last_row_beginning(rows, prompt.decode())
    return (b"\x1b[%dA" % (y - start) if y > start else b"") + b"\r\x1b[J"


def resized_without_an_answer(reflows):
    """A terminal that never answers where its cursor is, resized as above,
    one that keeps its rows or one that flows them again: asked once, at
    the first resize, after which the program stops asking, even to measure
    a letter of ambiguous width; each time
    nothing the program wrote above the line is erased, and the line is
    drawn whole at the new width at the bottom, the cursor at its end (rows
    between may hold what the terminal left of the line). Keys typed while
    the answer is awaited are kept, in order, and an answer that comes too
    late is dropped whole."""
    def case(program, term, locale):
        unanswered(program, term, locale, reflows)
    return case


def unanswered(program, term, locale, reflows):
    name = "ä" * 50 + "李" * 20 + "a" * 30
    lines = ("1", "909", name + "QZé", "Lee 5550009 3 909 0")
    session = Session(program, term, locale, answers=False, reflows=reflows)
    expected = Expected(program, typed(*lines))
    type_lines(session, expected, lines, 2)
    session.type(name)
    above, prompt = shown_after(program, lines, 2)
    (kept_above, _), prompt_row = view(rendered([above])), rendered([above]).cursor.y
    typing = name
    # Wide enough for the line on one row, then narrower again. Each resize
    # is over before the next: the line drawn again (from a CR, erasing
    # below) is the sign. The first key goes while the answer is awaited.
    for width, keys in ((160, "Q"), (60, "Z")):
        redrawn = session.received.count(b"\r\x1b[J")
        session.resize(ROWS, width)
        if keys == "Q":
            session.received_count(b"\x1b[6n", 1)
            session.type(keys)
        session.received_count(b"\r\x1b[J", redrawn + 1)
        if keys == "Z":
            session.type(keys)
        typing += keys
        line_rows, _ = view(rendered([width, prompt + typing.encode()]))
        limit = time.monotonic() + 10
        while True:
            rows, cursor = view(session.screen)
            if (rows[:prompt_row] == kept_above[:prompt_row] and rows[-len(line_rows):] == line_rows
                    and cursor == (rendered([width, prompt + typing.encode()]).cursor.x,
                                   len(rows) - 1)):
                break
            assert time.monotonic() < limit, f"at {width} columns the screen is {rows}"
            session.pump(0.05)
    # Nor is a letter of ambiguous width measured.
    session.type_key_by_key("é")
    assert session.received.count(b"\x1b[6n") == 1, "asked again after no answer"
    session.type("\x1b[3;10R\x1b[?6c\n")
    session.type(lines[3] + "\n")
    status = session.finish()
    assert status == 0, f"exit status {status}"


def taller_than_the_window(reflows):
    """A line that grows to more rows than the window (6 rows of 100
    columns) as a part of it is typed at Home, and the same where the
    terminal cannot move its cursor: on one row, scrolled sideways, with the
    cursor in view and a mark at each end that is cut off (a wide character
    under a mark shown as a space); '<' typed at the start of the line, 'Q'
    at its end; the whole line cut, flowing again where the cursor moves,
    and put back; where it moves, a resize to 60 columns. Enter shows the
    line whole, as the program takes it."""
    def case(program, term, locale):
        one_row_in_a_small_window(program, term, locale, reflows)
    return case


def one_row_in_a_small_window(program, term, locale, reflows):
    rows, first, rest = 6, "李" * 20, "李" * 130 + "x" * 300
    # The rest typed at Home goes before the first part.
    lines = ("1", "913", "<" + rest + first + "Q", "Lee 5550013 3 913 0")
    moves = cursor_moves(term)
    session = start(program, term, locale, rows, reflows)
    expected = Expected(program, typed(*lines), rows, reflows)
    type_lines(session, expected, lines, 2)
    above, prompt = shown_after(program, lines, 2)
    shown = prompt.decode()
    whole = shown + lines[2]
    session.type_key_by_key(first + HOME)
    session.type_key_by_key(rest)
    drawn = [above]
    session.shows_on_one_row(drawn, shown + rest + first, len(shown) + len(rest))
    session.type_key_by_key(HOME + "<")
    session.shows_on_one_row(drawn, whole[:-1], len(shown) + 1)
    session.type_key_by_key(END + "Q")
    session.shows_on_one_row(drawn, whole, len(whole))
    session.type_key_by_key(CTRL_U)
    if moves:
        session.shows(view(rendered(drawn + [prompt], rows)), ())
    else:
        session.shows_on_one_row(drawn, shown, len(shown))
    session.type_key_by_key(CTRL_Y)
    session.shows_on_one_row(drawn, whole, len(whole))
    if moves:
        session.resize(rows, 60)
        drawn.append(60)
        session.shows_on_one_row(drawn, whole, len(whole))
    goes_on_as_piped(session, program, lines, 2, drawn + [prompt], ["\n", lines[3] + "\n"], rows,
                     reflows)


def answer_at_the_margin(reflows):
    """A first name that ends at the right margin, taken: once the window is
    widened, a terminal that flows its rows again keeps the name on its
    rows, apart from the next prompt and the line typed there (the line a
    row ends at the margin ends with a line end of its own, not the space
    that took the cursor past it)."""
    def case(program, term, locale):
        lines = ("1", "909", "f" * 72, "Lee", "5550009 3 909 0")
        session = start(program, term, locale, reflows=reflows)
        expected = Expected(program, typed(*lines), rendered_in=reflows)
        type_lines(session, expected, lines, 3)
        session.type("Le")
        above, prompt = shown_after(program, lines, 3)
        session.shows(view(rendered([above, prompt + b"Le"], ROWS, reflows)), ())
        session.resize(ROWS, 120)
        session.received_count(b"\x1b[6n", 1)
        session.drawn_again_after(b"\x1b[6n")
        drawn = [above, prompt + b"Le", 120]
        session.shows(view(rendered(drawn, ROWS, reflows)), ())
        goes_on_as_piped(session, program, lines, 3,
                         drawn + [back_to_the_line(rendered(drawn, ROWS, reflows), prompt), prompt],
                         ["e\n", "5550009 3 909 0\n"], ROWS, reflows)
    return case
