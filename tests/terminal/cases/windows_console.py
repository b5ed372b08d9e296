"""The Windows build typed at the console Wine gives it."""
import os
import time

from terminal.common import LOCALES, typed
from terminal.expected import Expected
from terminal.screens.pyte_screen import difference, view
from terminal.sessions.pty_session import Session


# The tour of every row, with names in several scripts (Wine's console shows
# no character beyond U+FFFF, so none is typed here).
TOUR = [line.rstrip(b"\n") for line in
        open(os.path.join(os.path.dirname(__file__), "..", "..", "transcripts", "tour.in"), "rb")]
CONSOLE_TOUR = typed(*TOUR[:-1], "1", "777", "José Müller", "5550001", "1 778 Çelik 李",
                     "5550002", "1 779 Ωμέγα Жуков 5550003", "3 777", "3 778", "3 779", "5", "0")


def windows_console(program):
    """The Windows build typed at a console (Wine gives a program started on
    a pseudo-terminal one): after each line the screen is the piped
    transcript with the typed lines after their prompts, each text shown
    once, on a screen tall enough that nothing scrolls away; status 0."""
    rows = 400
    expected = Expected(program, CONSOLE_TOUR, rows)
    # The piped runs the screens are judged by, all at once: each is a
    # start of Wine. (Imported here alone: its import is a fifth of every
    # case's start.)
    import concurrent.futures
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(expected.waiting_after, range(len(expected.lines) + 1)))
    # Wine reads the terminal's keys by the locale: a UTF-8 terminal's.
    session = Session(program, "xterm", LOCALES["C.UTF-8"], rows=rows)
    started = time.monotonic()
    for answered, step in enumerate(CONSOLE_TOUR):
        session.shows(*expected.view(answered), timeout=30)
        # Enter at a console is a carriage return.
        session.type(step.keys.replace(b"\n", b"\r"))
    wanted, left_out = expected.view(len(CONSOLE_TOUR), ended=True)
    status = session.finish()
    assert status == 0, f"exit status {status}"
    got = view(session.screen, left_out)
    assert got == wanted, difference(got, wanted)
    print(f"typed at the console in {time.monotonic() - started:.1f} s")
