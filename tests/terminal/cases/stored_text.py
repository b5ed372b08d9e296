"""Stored text at a terminal: control characters in a name shown as '?' at
a terminal, and given byte for byte to a pipe."""
import fcntl
import os
import pty
import struct
import subprocess
import termios

import pyte

from lifeline import tied
from terminal.common import (
    COLUMNS, CTRL_V, ESC, ROWS, Step, command, environment, piped, terminal_bytes, typed)
from terminal.screens.pyte_screen import Screen, difference, view
from terminal.sessions.pty_session import Terminal


# A name holding ESC, typed after Ctrl-V (literal next, with or without the
# editor): a terminal is shown '?' for it.
ESCAPE_IN_A_NAME = [*typed("1", "902"), Step(f"A{CTRL_V}{ESC}[31mB\n".encode(), b"A\x1b[31mB"),
                    *typed("Lee", "5550000", "3 902", "5", "0")]


def typed_with_the_output_piped_on(program):
    """Typed at a terminal, the output piped on: read plainly, and every byte
    as stored, the ESC of a name included, as from a script."""
    steps = ESCAPE_IN_A_NAME
    read_end, write_end = os.pipe()
    t = Terminal(program, "xterm", stdout=write_end)
    os.close(write_end)
    for step in steps:
        os.write(t.master, step.keys)
    output = b""
    for piece in iter(lambda: os.read(read_end, 4096), b""):
        output += piece
    os.close(read_end)
    assert t.ended() == 0
    t.close()
    scripted = piped(program, tuple(step.line for step in steps))
    assert b"902 5550000 A\x1b[31mBLee\n" in scripted
    assert output == scripted, output[-300:]


def stored_from_a_pipe(name, masked, rows=ROWS):
    """A name piped in holds a control character. With the output at a
    terminal (or a console), the screen is the one the same script gives
    with '?' in its place; through a pipe, the byte comes back."""
    def case(program):
        script = lambda n: (b"1", b"990", n, b"Lee", b"5550000", b"3 990", b"4 990", n, b"Roe",
                            b"5550001", b"5", b"0")
        through_a_pipe = piped(program, script(name))
        reference = piped(program, script(masked))
        assert through_a_pipe.count(name) == 3, through_a_pipe[-400:]
        assert through_a_pipe.replace(name, masked) == reference
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, COLUMNS, 0, 0))
        process = subprocess.Popen(command(program), stdin=subprocess.PIPE, stdout=slave,
                                   stderr=subprocess.PIPE, env=environment("xterm", {}),
                                   preexec_fn=tied())
        os.close(slave)
        process.stdin.write(b"".join(line + b"\n" for line in script(name)))
        process.stdin.close()
        screen = Screen(rows)
        stream = pyte.ByteStream(screen)
        while True:
            try:
                piece = os.read(master, 4096)
            except OSError:  # the terminal is closed once the program has gone
                break
            if not piece:
                break
            stream.feed(piece)
        os.close(master)
        assert process.wait(timeout=30) == 0
        assert process.stderr.read() == b""
        wanted = Screen(rows)
        pyte.ByteStream(wanted).feed(terminal_bytes(reference))
        got = view(screen)
        assert got == view(wanted), difference(got, view(wanted))
    return case
