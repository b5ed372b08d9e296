"""Signals and job control: Ctrl-Z and fg under a job shell, a stop from
outside, Ctrl-C, Ctrl-\\, signals ignored, a hang-up, and output gone."""
import os
import pty
import signal
import sys
import tempfile
import time

from terminal.common import MENU_PROMPT, ROWS, command, typed
from terminal.expected import Expected, rendered, shown_after
from terminal.runs import goes_on_as_piped
from terminal.screens.pyte_screen import view
from terminal.sessions import start
from terminal.sessions.job_shell import FG, JOB_SHELL, STOPPED
from terminal.sessions.pty_session import Session, Terminal


def stopped_and_continued(reflows):
    """Ctrl-Z in the middle of a line: the program gives the terminal back in
    its own line mode with echo before it stops, and the shell's words go
    below the line. At `fg` the editor has the terminal again, and the
    prompt and the line are drawn again on the row the shell left the
    cursor on; the line goes on from there, and Enter gives what the screen
    shows. In pyte, or in tmux (`reflows`)."""
    def case(program, term, locale):
        stopped_under_a_job_shell(program, term, locale, reflows)
    return case


def stopped_under_a_job_shell(program, term, locale, reflows):
    lines = ("3 5142", "0")
    noted = tempfile.NamedTemporaryFile()
    session = start(program, term, locale, reflows=reflows,
                    argv=[sys.executable, "-c", JOB_SHELL, noted.name, *command(program)])
    expected = Expected(program, typed(*lines), rendered_in=reflows)
    session.shows(*expected.view(0))
    session.type("3 51")
    session.shows(*expected.view(0, typing=b"3 51"))
    session.send(b"\x1a")
    above, prompt = shown_after(program, lines, 0)
    session.shows(view(rendered([above, prompt + b"3 51" + STOPPED], ROWS, reflows)), ())
    assert noted.read() == b"True True\n", "stopped with the terminal in the editor's modes"
    session.send(b"fg\n")
    session.shows(view(rendered([above, prompt + b"3 51" + STOPPED + FG + prompt + b"3 51"],
                                ROWS, reflows)), ())
    # Stopped from outside (SIGSTOP, which the program cannot see coming):
    # once continued, it takes the terminal again and draws the line again.
    drawn = [above, prompt + b"3 51" + STOPPED + FG + prompt]
    shell = session.started()
    job = int(open(f"/proc/{shell}/task/{shell}/children").read())
    os.kill(job, signal.SIGSTOP)
    session.shows(view(rendered(drawn + [b"3 51" + STOPPED], ROWS, reflows)), ())
    session.send(b"fg\n")
    drawn.append(b"3 51" + STOPPED + FG + prompt)
    session.shows(view(rendered(drawn + [b"3 51"], ROWS, reflows)), ())
    goes_on_as_piped(session, program, lines, 0, drawn, ["42\n", "0\n"], ROWS, reflows)


def continued_in_place(program, term, locale):
    """Stopped and continued from outside with nothing written meanwhile:
    the prompt and the line are drawn again from the start of their row,
    over themselves, and the screen is as it was."""
    lines = ("3 5142", "0")
    session = Session(program, term, locale)
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type_key_by_key("3 51")
    before = len(session.received)
    os.kill(session.child.pid, signal.SIGSTOP)
    os.kill(session.child.pid, signal.SIGCONT)
    deadline = time.monotonic() + 10
    while len(session.received) == before:
        assert time.monotonic() < deadline, "nothing drawn again after the continue"
        session.pump(0.05)
    session.settle()
    session.shows(*expected.view(0, typing=b"3 51"), timeout=0)
    above, prompt = shown_after(program, lines, 0)
    goes_on_as_piped(session, program, lines, 0, [above, prompt], ["42\n", "0\n"])


def ignored_signals_stay_ignored(program, term, locale):
    """Started with SIGINT and SIGHUP ignored, as a shell's background job
    and nohup start a program: Ctrl-C and a hang-up signal at a prompt do
    nothing, and the run goes on to its end."""
    lines = ("3 5142", "0")
    session = Session(program, term, locale,
                      argv=["/bin/sh", "-c", 'trap "" INT HUP; exec "$0" "$@"', *command(program)])
    expected = Expected(program, typed(*lines))
    session.shows(*expected.view(0))
    session.type_key_by_key("3 51")
    # The terminal takes Ctrl-C for its signal: the program never reads it.
    session.type("\x03")
    os.kill(session.child.pid, signal.SIGHUP)
    session.type_key_by_key("42")
    session.shows(*expected.view(0, typing=b"3 5142"))
    above, prompt = shown_after(program, lines, 0)
    goes_on_as_piped(session, program, lines, 0, [above, prompt], ["\n", "0\n"])


def interrupted(key, sig):
    """Ctrl-C or Ctrl-\\ (or the signal sent from outside, where `key` is
    None) in the middle of a line ends the run by its signal, with the typed
    text on the screen and the terminal back in line mode with echo."""
    def case(program, term, locale):
        session = Session(program, term, locale)
        expected = Expected(program, typed("1"))
        session.shows(*expected.view(0))
        session.type("1\n")
        session.shows(*expected.view(1))
        session.type("90")
        session.shows(*expected.view(1, typing=b"90"))
        if key is None:
            os.kill(session.child.pid, sig)
        else:
            session.type(key)
        status = session.finish()
        modes_after = session.modes_at_the_end
        assert status == -sig, f"exit status {status}"
        assert modes_after == (True, True), f"the terminal was left as {modes_after}"
    case.__name__ = f"interrupted_by_{sig.name}"
    return case


def hang_ups(program):
    """The terminal goes away, while the program waits at a prompt or before
    it has read at all. Reading it fails: status 1, with the output on the
    same terminal, on another one or in a pipe, with and without the editor
    (not the controlling terminal, so that no signal ends the program
    first)."""
    for term in ("dumb", "xterm"):
        for output in ("the same terminal", "another terminal", "a pipe"):
            for waiting in (True, False):
                other = pty.openpty() if output == "another terminal" else \
                    os.pipe() if output == "a pipe" else None
                t = Terminal(program, term, stdout=None if other is None else other[1],
                             controlling=False)
                if other is not None:
                    os.close(other[1])
                if waiting:
                    t.read_until(MENU_PROMPT, fd=None if other is None else other[0])
                os.close(t.master)
                status = t.ended()
                t.close()
                if other is not None:
                    os.close(other[0])
                when = "while it waits" if waiting else "before it reads"
                assert status == 1, (term, output, when, status)
                print(f"TERM={term!r}: hang-up {when}, output to {output}: status 1")


def output_gone_with_the_terminal_open(program):
    """Standard output is a pipe whose reader has gone (SIGPIPE ignored) and
    standard input a terminal that stays open: nothing can be shown, so the
    program ends at once with status 1, reading nothing."""
    for term in ("dumb", "xterm"):
        read_end, write_end = os.pipe()
        os.close(read_end)
        t = Terminal(program, term, stdout=write_end, sigpipe=signal.SIG_IGN)
        os.close(write_end)
        status = t.ended(timeout=10)
        t.close()
        assert status == 1, (term, status)
        print(f"TERM={term!r}: output gone, terminal open: status 1")
