"""Lines typed and edited: the sessions any terminal can type, the editing
keys, the keys each kind of terminal sends, Ctrl-L, a full line, and the
terminal's modes while the editor has it."""
import os
import termios
import time

from terminal.common import (
    BACKSPACE, CTRL_B, CTRL_D, CTRL_F, CTRL_K, CTRL_L, CTRL_N, CTRL_P, CTRL_V, CTRL_Y, DELETE,
    END_OF_INPUT, ESC, FAREWELL, HOME, LEFT, MENU_PROMPT, RIGHT, Step, UNKNOWN_TERM, UP, as_shown,
    cursor_moves, edited, one_at_a_time, terminal_bytes, typed)
from terminal.expected import Expected, rendered, shown_after, typed_after_prompts
from terminal.runs import goes_on_as_piped, run_session, type_lines
from terminal.screens.pyte_screen import view
from terminal.sessions.pty_session import Session, Terminal


# Sessions any terminal can type.
INSERT_FIND_UPDATE_LIST = typed(
    "1", "900", "Nia", "Rowe", "5551212", "3", "900", "4", "900", "Nia", "Stone", "5553434",
    "5", "3", "abc", "9", "1 901 Ann Lee 5550000", "3 901", "0")


TAB_SEPARATES = typed("1", "901", "Ann\tLee", "5550000", "3 901", "0")
ENDS_WITH_CTRL_D = typed("3", "5142") + [END_OF_INPUT]


# A character whose bytes come in two reads, and a line longer than the key
# buffer (4 KiB) of characters of three bytes, which the reads of a paste
# cut: both are stored whole, and the items after the long one arrive.
READ_IN_PIECES = [*typed("1", "912"), Step((b"Jos\xc3", b"\xa9\n"), "José".encode()),
                  *typed("Le" + "李" * 1400 + " 5550012 3 912", "0")]

# Sessions only the editor can type.
EDITING = [
    *typed("1", "904"),
    edited("Jösé" + LEFT + LEFT + BACKSPACE, "Jsé"),
    edited("李🙂x" + LEFT + LEFT + DELETE + RIGHT + "é", "李xé"),
    *typed("5550000", "3 904", "1", "905"),
    edited("Bob" + LEFT + LEFT + "X", "BXob"),
    # An empty line is skipped and not remembered: Up brings back "BXob".
    *typed(""),
    edited(UP, "BXob"),
    *typed("5551212", "3 905", "3 904"),
    # Up goes back through every line remembered, not just the last.
    edited(UP + UP, "3 905"),
    edited(CTRL_P + CTRL_P + CTRL_N, "3 905"),
    # Ctrl-B and Ctrl-F, Ctrl-K; a third ESC begins a sequence.
    edited("3 59" + CTRL_B + CTRL_K + "142" + ESC * 3 + "[D" + CTRL_F, "3 5142"),
    # Ctrl-V Ctrl-V types ^V, and the key after it is a key again.
    edited("3 514" + CTRL_V + CTRL_V + LEFT + "2", "3 5142\x16"),
    *typed("0")]
# The keys that decide where a line ends, at the start, the middle and the
# end of a line and on an empty one.
WHERE_A_LINE_ENDS = [
    edited("x3 5142" + HOME + CTRL_D, "3 5142"),
    edited("3 51x42" + LEFT * 3 + CTRL_D, "3 5142"),
    edited("3 5254" + CTRL_D, "3 5254"),
    edited("3 8854" + LEFT + LEFT, "3 8854"),
    END_OF_INPUT]


# Keys that mean nothing to a line do nothing, and take no key after them:
# Alt-x (no command line), Ctrl-X (no prefix), Alt-3 (no count), Ctrl-Space,
# Ctrl-S and Ctrl-Q (no flow control), Down on a new line (which keeps it);
# nor does Ctrl-Y put back what Backspace, Delete or Ctrl-D erased.
ALT_X, CTRL_X, ALT_3, CTRL_SPACE, CTRL_S, CTRL_Q = "\x1bx", "\x18", "\x1b3", "\x00", "\x13", "\x11"
DOWN = "\x1b[B"
NOTHING_ELSE_IS_LIVE = [
    edited("3 514x2" + LEFT + BACKSPACE + CTRL_Y, "3 5142"),
    edited("3 52x54" + LEFT * 3 + DELETE + CTRL_Y, "3 5254"),
    edited("3 88x54" + LEFT * 3 + CTRL_D + CTRL_Y, "3 8854"),
    edited("3 " + ALT_X + CTRL_X + "4" + ALT_3 + "8" + CTRL_SPACE + "4" + CTRL_S + CTRL_Q + "8",
           "3 4848"),
    edited("3 11" + DOWN + "10", "3 1110"),
    *typed("0")]
# A line that ends at the right margin: the cursor goes on at the start of
# the row below, and Enter leaves no empty row.
AT_THE_MARGIN = [*typed("1", "908"),
                 edited("m" * 73 + BACKSPACE + LEFT + "n" + DELETE, "m" * 71 + "n"),
                 *typed("Lee", "5550008", "3 908", "0")]
# Lines the editor draws again: one wider than the terminal, and Up from a
# short line to that longer one (Ctrl-L has a case of its own).
WIDE_LINE = "3 5142 " + "y" * 120
REDRAWN = [*typed(WIDE_LINE), edited("3" + UP, WIDE_LINE), *typed("0")]


# What each kind of terminal sends for the keys the editor knows and for
# some it does not, and the TERM it runs under: the one that matches it, and
# one that does not (PuTTY says xterm; tmux and screen are often told xterm;
# vt100 names no Home, End or Delete at all).
# Keys a terminal sends as xterm does are not repeated under it.
XTERM_KEYS = {
    "Home": "\x1b[H", "End": "\x1b[F", "Delete": "\x1b[3~", "Left": "\x1b[D", "Backspace": "\x7f",
    "Ctrl-H": "\x08", "Home, application mode": "\x1bOH", "End, application mode": "\x1bOF",
    "Left, application mode": "\x1bOD", "Ctrl-Left": "\x1b[1;5D", "Ctrl-Right": "\x1b[1;5C",
    "Alt-Left": "\x1b[1;3D", "Alt-Right": "\x1b[1;3C", "Alt-b": "\x1bb", "Alt-f": "\x1bf",
    "Alt-Backspace": "\x1b\x7f", "Ctrl-W": "\x17", "Alt-d": "\x1bd", "Ctrl-U": "\x15",
    "Ctrl-Y": "\x19", "Insert": "\x1b[2~", "Page Up": "\x1b[5~", "Page Down": "\x1b[6~", "F1": "\x1bOP",
    "F5": "\x1b[15~", "F12": "\x1b[24~", "Shift-F5": "\x1b[15;2~", "Ctrl-F1": "\x1b[1;5P",
    "Shift-Up": "\x1b[1;2A", "Shift-F3": "\x1b[1;2R", "Keypad 5, application mode": "\x1bOu",
    "Keypad Enter, application mode": "\x1bOM", "Keypad comma, application mode": "\x1bOl",
    "Keypad minus, application mode": "\x1bOm",
    # Left on by a program before: a mouse report, a space among its bytes,
    # and replies to queries of the terminal.
    "Mouse click": "\x1b[M !!", "Mouse click, SGR": "\x1b[<0;12;5M",
    "Colour reply": "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", "Title reply": "\x1b]l title\x07",
    "Status reply": "\x1bP1$r0m\x1b\\", "Graphics reply": "\x1b_Gi=1;OK\x1b\\",
    # Typed by a person, the ESC and key that would begin such a string, and
    # ESC twice: the keys after them are typed.
    "Alt-Shift-X": "\x1bX", "Alt-_": "\x1b_", "Alt-Shift-P": "\x1bP", "Alt-]": "\x1b]",
    "Alt-^": "\x1b^", "ESC ESC": "\x1b\x1b",
}
TERMINALS = {
    "xterm": (("xterm-256color", "screen"), XTERM_KEYS),
    # Backspace sends ^H where PuTTY is told to, as many serial terminals do.
    "putty": (("putty", "xterm"), {
        "Backspace": "\x08", "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Left": "\x1b[D",
        "Ctrl-Left": "\x1b[1;5D", "Ctrl-Right": "\x1b[1;5C", "Alt-b": "\x1bb",
        "Insert": "\x1b[2~", "Page Up": "\x1b[5~", "F1": "\x1b[11~", "F5": "\x1b[15~",
        "F12": "\x1b[24~"}),
    "tmux": (("tmux-256color", "xterm"), {
        "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Left, application mode": "\x1bOD",
        "Ctrl-Left": "\x1b[1;5D", "Alt-Right": "\x1b[1;3C", "Alt-Backspace": "\x1b\x7f",
        "F1": "\x1bOP", "Shift-F5": "\x1b[15;2~", "Shift-Up": "\x1b[1;2A"}),
    "screen": (("screen", "xterm-256color"), {
        "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Ctrl-Right": "\x1b[1;5C",
        "Alt-d": "\x1bd", "F1": "\x1bOP", "Page Down": "\x1b[6~"}),
    "rxvt": (("rxvt-unicode-256color", "xterm"), {
        "Home": "\x1b[7~", "End": "\x1b[8~", "Delete": "\x1b[3~", "Left": "\x1b[D",
        "Ctrl-Left": "\x1bOd", "Ctrl-Right": "\x1bOc", "Alt-Left": "\x1b\x1b[D",
        "Alt-Right": "\x1b\x1b[C", "Alt-f": "\x1bf", "F1": "\x1b[11~", "F5": "\x1b[15~",
        "Shift-Up": "\x1b[a", "Insert": "\x1b[2~", "Shift-Home": "\x1b[7$",
        "Shift-End": "\x1b[8$", "Shift-Delete": "\x1b[3$", "Shift-F1": "\x1b[11$",
        "Ctrl-Home": "\x1b[7^"}),
    "st": (("st-256color", "xterm"), {
        "Home": "\x1b[H", "End": "\x1b[4~", "Delete": "\x1b[P", "Ctrl-Left": "\x1b[1;5D",
        "Shift-Delete": "\x1b[2K", "Insert": "\x1b[4h", "Ctrl-Delete": "\x1b[M"}),
    # Ctrl-Shift with a letter as a C1 control.
    "mintty": (("xterm", "vt100"), {
        "Ctrl-Shift-A": "\u0081", "Ctrl-Shift-K": "\u008b", "Home": "\x1b[H",
        "Ctrl-Left": "\x1b[1;5D"}),
    "iterm2": (("xterm-256color", "vt100"), {
        "Option-Left": "\x1b[1;9D", "Option-Right": "\x1b[1;9C", "Home": "\x1b[H",
        "Delete": "\x1b[3~", "Shift-Option-Up": "\x1b[1;10A"}),
    "linux": (("linux", "vt100"), {
        "Home": "\x1b[1~", "End": "\x1b[4~", "Delete": "\x1b[3~", "Left": "\x1b[D",
        "Ctrl-W": "\x17", "F1": "\x1b[[A", "F5": "\x1b[[E", "F6": "\x1b[17~",
        "Insert": "\x1b[2~", "Page Up": "\x1b[5~"}),
}


def key_step(name, key, record):
    """One line typed with `key` in it that inserts a record and finds it,
    "1 ID ab Lee 5550000 3 ID", if the key does what its name says; any
    other effect, and any byte of it left in the line, gives another
    register and another screen."""
    line = f"1 {record} ab Lee 5550000 3 {record}"
    all_but_last, last = line[:-1], line[-1]
    if name == "Keypad 5, application mode":
        return edited(all_but_last + key, all_but_last + "5")
    # The keypad's comma in the name, its minus before the phone number.
    if name == "Keypad comma, application mode":
        return edited(line.replace(" ab ", f" a{key}b "), line.replace(" ab ", " a,b "))
    if name == "Keypad minus, application mode":
        return edited(line.replace(" 555", f" {key}555"), line.replace(" 555", " -555"))
    if name == "Keypad Enter, application mode":
        return Step((line + key).encode(), line.encode())
    words = line.split(" ")
    ways = {
        "Home": (line[2:] + key + "1 "),
        "End": (all_but_last + HOME + key + last),
        "Delete": ("X" + line + HOME + key),
        "Left": (all_but_last + "X" + last + key + BACKSPACE),
        "Word left": (" ".join(words[:-2] + words[-1:]) + key + "3 "),
        "Word right": (line.replace(f"1 {record}", f"1 {record // 10}", 1) + HOME + key + key +
                       str(record % 10)),
        "Word back deleted": (line + " xyz" + key),
        "Word on deleted": ("xyz " + line + HOME + key),
        "Line cut": ("xyz" + key + line),
        "Cut put back": (last + "\x17" + all_but_last + key),
        "Erase before": (all_but_last + "X" + key + last),
        "Nothing": ("1 " + str(record) + " ab" + key + line[len(f"1 {record} ab"):]),
    }
    meaning = {
        "Home": "Home", "End": "End", "Delete": "Delete", "Left": "Left", "Ctrl-Left": "Word left",
        "Ctrl-Right": "Word right", "Alt-Left": "Word left", "Alt-Right": "Word right",
        "Alt-b": "Word left", "Alt-f": "Word right", "Option-Left": "Word left",
        "Option-Right": "Word right", "Alt-Backspace": "Word back deleted",
        "Ctrl-W": "Word back deleted", "Alt-d": "Word on deleted", "Ctrl-U": "Line cut",
        "Ctrl-Y": "Cut put back", "Backspace": "Erase before", "Ctrl-H": "Erase before",
    }.get(name.replace(", application mode", ""), "Nothing")
    wanted = {"Word back deleted": line + " ", "Word on deleted": " " + line}.get(meaning, line)
    return Step(keys_around(ways[meaning], key) + (b"\n",), wanted.encode())


def keys_around(keys, key):
    """The keys of `keys` one at a time, each time `key` comes whole, as its
    terminal sends it (an ESC [M that the text after it would make a mouse
    report of, for one)."""
    pieces = []
    for n, part in enumerate(keys.split(key)):
        if n:
            pieces.append(key.encode())
        pieces += one_at_a_time(part.encode())
    return tuple(pieces)


def keys_of(terminal):
    """Each key the terminal sends, in a line of its own, under the TERM that
    matches it and under one that does not, with the editor; judged on the
    screen after every line and on the records found."""
    terms, keys = TERMINALS[terminal]

    def case(program):
        steps = [key_step(name, key, 950 + i) for i, (name, key) in enumerate(keys.items())]
        for term, (locale_name, locale) in zip(terms, (("C.UTF-8", {"LC_ALL": "C.UTF-8"}),
                                                        ("LC_ALL=C", {"LC_ALL": "C"}))):
            run_session(program, steps + typed("5", "0"), term, locale)
            print(f"TERM={term!r}, {locale_name}: {', '.join(keys)}: passed")
    return case


def ctrl_l_redraws_the_prompt_once(program, term, locale):
    """Ctrl-L: the screen is cleared, then shows the prompt once with the line
    typed so far, and the cursor after it; Enter goes on from there. A
    terminal that cannot be cleared gets the line again on a new row."""
    lines = ("3", "5142", "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type("3\n")
    session.shows(*expected.view(1))
    session.type("51" + CTRL_L)
    above, prompt = shown_after(program, lines, 1)
    drawn = [prompt] if cursor_moves(term) else [above, prompt + b"51\r\n" + prompt]
    session.shows(view(rendered(drawn + [b"51"])), ())
    goes_on_as_piped(session, program, lines, 1, drawn, ["42\n", "0\n"])


def drawn_at_the_margin(program, term, locale):
    """What reaches the right margin is drawn where the terminal puts it, on
    a screen 100 columns wide (no multiple of 8):
    - a control character typed after Ctrl-V, shown as two characters the
      row cannot both hold, stands as the terminal draws them, the caret at
      the margin and its letter on the next row, and once erased leaves
      nothing of itself;
    - a Tab within 8 columns of the margin ends at it;
    - a line cut back to end at the margin leaves nothing of its last row.
    A terminal that cannot move its cursor gets the line on one row below it
    where it cannot be drawn in place, and whole there once it is taken."""
    ctrl_a_line = b"m" * 71 + b"xyz"
    lines = ("1", "911", ctrl_a_line.decode(), "a" * 70 + "\t5550011", "3" + " " * 55 + "911", "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    type_lines(session, expected, lines, 2)
    above, prompt = shown_after(program, lines, 2)
    with_ctrl_a = prompt + b"m" * 71 + b"^Axyz"
    session.type_key_by_key(b"m" * 71 + CTRL_V.encode() + b"\x01xyz")
    session.shows(view(rendered([above, with_ctrl_a])), ())
    session.type_key_by_key(LEFT * 3 + BACKSPACE)
    if cursor_moves(term):
        drawn = [above, prompt]
        rows, _ = view(rendered(drawn + [ctrl_a_line]))
        session.shows((rows, (99, rows.index(prompt.decode() + "m" * 71 + "x"))), ())
    else:
        # Left on the row below the line's start: on one row below it, then
        # whole there once taken.
        whole = (prompt + ctrl_a_line).decode()
        session.shows_on_one_row([above, with_ctrl_a + b"\r\n"], whole, len(whole) - 3)
        drawn = [above, with_ctrl_a + b"\r\n" + prompt]
    drawn += [terminal_bytes(as_shown(typed_after_prompts(program, lines, 2, 3)))]
    session.type("\n")
    session.shows(view(rendered(drawn)), ())
    # The Tab at column 97 takes the 3 columns left.
    tab_line = b"a" * 70 + b"   5550011"
    session.type_key_by_key(lines[3])
    session.shows(view(rendered(drawn + [tab_line])), ())
    session.type("\n")
    drawn += [tab_line + terminal_bytes(as_shown(
        typed_after_prompts(program, lines, 3, 4)[len(lines[3]):]))]
    session.shows(view(rendered(drawn)), ())
    # Five columns past the margin, then erased back to it.
    menu_line = lines[4].encode()
    session.type_key_by_key(menu_line + b"42424")
    session.shows(view(rendered(drawn + [menu_line + b"42424"])), ())
    session.type_key_by_key(BACKSPACE * 5)
    if cursor_moves(term):
        screen = rendered(drawn + [menu_line])
        # The cursor goes on at the start of the row below the margin.
        session.shows((view(screen)[0], (0, screen.cursor.y + 1)), ())
    else:
        # Each Backspace but the last erased in place; the last leaves the
        # line a row shorter, which is shown on one row below it, and whole
        # there once taken.
        drawn += [menu_line + b"4\r\n"]
        whole = (MENU_PROMPT + menu_line).decode()
        session.shows_on_one_row(drawn, whole, len(whole))
        drawn += [MENU_PROMPT]
    goes_on_as_piped(session, program, lines, 4, drawn, ["\n", "0\n"])


def full_line_rings_the_bell(program, term, locale):
    """A line of 64 KiB, the most a line holds: a key more is not taken and
    rings the bell (BEL), and the line stays as it was; Enter gives it."""
    line = "3 5142" + " " * (65536 - 6)
    lines = (line, "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type_key_by_key(line)
    above, prompt = shown_after(program, lines, 0)
    whole = (prompt + line.encode()).decode()
    if cursor_moves(term):
        session.shows_on_one_row([above], whole, len(whole))
    else:
        session.shows(*expected.view(0, typing=line.encode()))
    assert b"\a" not in session.received
    session.type_key_by_key("9")
    assert session.received.count(b"\a") == 1, session.received[-100:]
    goes_on_as_piped(session, program, lines, 0, [above, prompt], ["\n", "0\n"])


def the_editor_under_any_term(program):
    """While the program waits for a line, the editor has the terminal under
    any TERM or none: no line mode, no echo, no flow control (Ctrl-S cannot
    freeze the screen). Once the program has gone, the terminal is as it was
    found. Unset, empty or dumb, it was sent no control sequence."""
    for term in (None, "", "dumb", "xterm", UNKNOWN_TERM):
        t = Terminal(program, term)
        t.read_until(MENU_PROMPT)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and t.modes() == (True, True):
            time.sleep(0.01)
        modes, flow_control = t.modes(), flow_control_of(t.slave)
        os.write(t.master, b"0\n")
        t.read_until(FAREWELL.rstrip())
        assert t.ended() == 0
        assert cursor_moves(term) or b"\x1b" not in t.seen, (term, t.seen[-300:])
        after = t.modes(), flow_control_of(t.slave)
        t.close()
        assert (modes, flow_control) == ((False, False), False), (term, modes, flow_control)
        assert after == ((True, True), True), (term, after)
        print(f"TERM={term!r}: the editor, without flow control; the terminal given back")


def flow_control_of(fd):
    return bool(termios.tcgetattr(fd)[0] & termios.IXON)
