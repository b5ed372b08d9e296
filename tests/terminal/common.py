"""What every part of the terminal tests shares: the keys as terminals send
them, the locales and TERMs tried, the steps of a session, and the program
run with its input piped, which every screen is judged by."""
import collections
import functools
import os
import re
import subprocess
import termios

from lifeline import tied


# Every line is compared while it is on the screen, so the screen need not
# hold a whole session.
COLUMNS, ROWS = 100, 50
FAREWELL = b"Thank You for using my Program! BYE!!!!!!!\n"
MENU_PROMPT = b"Please make your selection between (0-7):"
LEFT, RIGHT, UP, HOME, END, DELETE, BACKSPACE = \
    "\x1b[D", "\x1b[C", "\x1b[A", "\x01", "\x05", "\x1b[3~", "\x7f"
CTRL_D, CTRL_L, CTRL_V, ESC = "\x04", "\x0c", "\x16", "\x1b"
CTRL_B, CTRL_F, CTRL_K, CTRL_N, CTRL_P = "\x02", "\x06", "\x0b", "\x0e", "\x10"
CTRL_U, CTRL_Y = "\x15", "\x19"

# What runs the program (QEMU, or Wine for the Windows build), as the
# driver is told.
EMULATOR = []


def command(program):
    return [*EMULATOR, program]


# The last with the system's compiled locales out of reach, as in a minimal
# container: C.UTF-8 asked for, and not there.
LOCALES = {"LC_ALL=C": {"LC_ALL": "C"}, "no locale": {}, "C.UTF-8": {"LC_ALL": "C.UTF-8"},
           "no compiled locale": {"LC_ALL": "C.UTF-8", "LOCPATH": "/nonexistent"}}
# A terminal the machine has no description of, as over ssh from one the
# server does not know.
UNKNOWN_TERM = "no-such-terminal-9000"
EVERY_TERM = ("xterm", UNKNOWN_TERM, "dumb", None)


def environment(term, locale):
    env = {k: v for k, v in os.environ.items()
           if k not in ("TERM", "LANG", "LANGUAGE") and not k.startswith("LC_")}
    if term is not None:
        env["TERM"] = term
    env.update(locale)
    return env


def cursor_moves(term):
    """Whether the editor may move the cursor under `term`: it draws with CR
    alone at a terminal that cannot be trusted to."""
    return term not in (None, "", "dumb")


def as_bytes(text):
    return text.encode() if isinstance(text, str) else text


Step = collections.namedtuple("Step", "keys line")


def typed(*lines):
    """Steps that type each line as it stands, then Enter."""
    return [Step(as_bytes(line) + b"\n", as_bytes(line)) for line in lines]


def edited(keys, line):
    """A step whose keys edit their way to `line`, then Enter."""
    return Step(as_bytes(keys) + b"\n", as_bytes(line))


END_OF_INPUT = Step(CTRL_D.encode(), None)


@functools.lru_cache(maxsize=None)
def piped(program, lines):
    """The program's output for `lines` written into a pipe, then the end."""
    data = b"".join(line + b"\n" for line in lines)
    run = subprocess.run(command(program), input=data, capture_output=True, timeout=60,
                         preexec_fn=tied())
    assert run.returncode == 0 and run.stderr == b"", (run.returncode, run.stderr)
    return run.stdout


# Through a terminal the program shows a control character of a name as '?':
# a C0 control but the line feed, DEL, and a C1 control, as a character of
# UTF-8 or a byte outside one. A character of UTF-8 (as Python's decoder
# takes one: no overlong form, no surrogate, nothing past U+10FFFF) is
# matched whole, so that its own bytes are never taken for C1 controls.
SHOWN_AS_A_QUESTION_MARK = re.compile(
    rb"(\xc2[\xa0-\xbf]|[\xc3-\xdf][\x80-\xbf]|\xe0[\xa0-\xbf][\x80-\xbf]|"
    rb"[\xe1-\xec\xee\xef][\x80-\xbf]{2}|\xed[\x80-\x9f][\x80-\xbf]|"
    rb"\xf0[\x90-\xbf][\x80-\xbf]{2}|[\xf1-\xf3][\x80-\xbf]{3}|\xf4[\x80-\x8f][\x80-\xbf]{2})|"
    rb"\xc2[\x80-\x9f]|[\x00-\x09\x0b-\x1f\x7f-\x9f]")


def as_shown(output):
    """Output as the program writes it to a terminal: control characters of
    names as '?', a C1 control byte outside a UTF-8 character among them."""
    return SHOWN_AS_A_QUESTION_MARK.sub(lambda match: match.group(1) or b"?", output)


def drawn_by_its_own(line):
    """Whether a typed line holds what a terminal or an editor draws its own
    way: a control character, or bytes that are no UTF-8."""
    if line is None:
        return False
    try:
        line.decode("utf-8")
    except UnicodeDecodeError:
        return True
    return any(b < 0x20 or b == 0x7F for b in line)


# One key as a terminal sends it: a mouse report or a string a terminal
# answers with (whole, as a terminal sends them), a control sequence, ESC
# and a key (Alt), one UTF-8 character, or one byte.
KEY = re.compile(rb"\x1b\[M[ -\xff]{3}|\x1b[]P_^X][^\x07\x1b]*(?:\x07|\x1b\\)|"
                 rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1bO.|\x1b.|[\xc0-\xf7][\x80-\xbf]*|.", re.DOTALL)


def bytes_read(pid):
    """How many bytes process `pid` has read so far, from anything."""
    try:
        with open(f"/proc/{pid}/io") as io:
            return int(next(line for line in io if line.startswith("rchar:")).split()[1])
    except FileNotFoundError:
        raise AssertionError("the program ended while keys were typed") from None


def sleeping(pid):
    """Whether process `pid` sleeps (or has gone): waits in a call, neither
    running nor stopped."""
    try:
        return stat_fields(pid)[0] in ("S", "Z")
    except OSError:
        return True


def stat_fields(pid):
    """The fields of /proc/`pid`/stat after the command's name (which may
    hold spaces and parentheses): its state first."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()


def line_mode_and_echo(fd):
    """Whether the terminal at `fd` is in its own line mode, and echoes."""
    flags = termios.tcgetattr(fd)[3]
    return bool(flags & termios.ICANON), bool(flags & termios.ECHO)


def terminal_bytes(output):
    """A terminal turns each line feed it is sent into a carriage return and
    a line feed, and so does its echo of Enter."""
    return output.replace(b"\n", b"\r\n")


def one_at_a_time(keys):
    """Each editing key of `keys` alone, a run of text at once."""
    return re.findall(rb"[^\x00-\x1f\x7f]+|" + KEY.pattern, keys, re.DOTALL)


# Where the locale has no part in what is tried (signals).
ONE_LOCALE = {"C.UTF-8": LOCALES["C.UTF-8"]}
# Where `reflows` says so, a case runs in tmux, which flows its rows again.
IN_TMUX = "in tmux"
# Or in VTE, which flows its rows again as tmux does, and is a widget a
# person's terminal is made of.
IN_VTE = "in VTE"
# Or in xterm, in a window, which keeps its rows; or in kitty, which flows
# them again and moves the cursor as it does.
IN_XTERM, IN_KITTY = "in xterm", "in kitty"
REAL_TERMINALS = (IN_TMUX, IN_VTE, IN_XTERM, IN_KITTY)


def flows_again(where):
    """Whether the terminal a case runs in (pyte told to flow its rows
    again or not, or a terminal named) flows its rows again at a resize."""
    return bool(where) and where != IN_XTERM
