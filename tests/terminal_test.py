"""Drives the program on a pseudo-terminal as a person would.

Usage: terminal_test.py PROGRAM

Each answer is typed only once its prompt is on the screen, so every prompt
must have been flushed before the program waits: a pipe cannot show that.

The plain sessions run three ways: with TERM unset, with TERM=dumb (both read
the terminal plainly and write no control sequence) and with TERM=xterm (the
line editor). One session inserts, finds, updates, lists, types a failed entry
and an invalid choice, and leaves with 0; another leaves with Ctrl-D. Both
must end with the farewell line and status 0, with nothing on standard error.

The editing sessions, with TERM=xterm only: arrows that fix a typo, Up that
brings back the line before (an empty line is not remembered), Ctrl-D that
deletes inside a line, a whole insert typed on one line, and Ctrl-C and
Ctrl-\\ in the middle of a line, after which the terminal (its settings read
here, not by a shell) is back in line mode with echo.

Then the terminal hangs up while the program waits (status 1, with and
without the editor), and a session typed at a terminal with the output piped
on, which must be read plainly and give the same bytes as a script.
"""
import fcntl
import os
import pty
import select
import signal
import subprocess
import sys
import termios
import time

MENU_PROMPT = "Please make your selection between (0-7):"
FAREWELL = "Thank You for using my Program! BYE!!!!!!!\n"
LEFT, UP = "\x1b[D", "\x1b[A"


class Terminal:
    def __init__(self, program, term, controlling=True, stdout=None):
        self.master, self.slave = pty.openpty()
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        if term is not None:
            env["TERM"] = term

        def take_terminal():  # so that Ctrl-C and Ctrl-\\ raise their signals
            if controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        # The line editor is used when both ends are the terminal.
        self.editing = term not in (None, "", "dumb") and stdout is None
        self.process = subprocess.Popen([program], stdin=self.slave,
                                        stdout=self.slave if stdout is None else stdout,
                                        stderr=subprocess.PIPE, env=env, close_fds=True,
                                        start_new_session=True, preexec_fn=take_terminal)
        self.screen = b""
        self.seen = 0

    def line_mode_and_echo(self):
        flags = termios.tcgetattr(self.slave)[3]
        return bool(flags & termios.ICANON), bool(flags & termios.ECHO)

    def wait_for_editor(self, timeout=10.0):
        """Waits until the line editor has the terminal: line mode and echo
        off. It writes the prompt a moment before it takes the terminal, and
        keys typed in that moment meet the terminal's own line mode, where
        Ctrl-D ends the line and arrows are stored as typed."""
        deadline = time.monotonic() + timeout
        while self.line_mode_and_echo() != (False, False):
            assert time.monotonic() < deadline, "the editor never took the terminal"
            time.sleep(0.01)

    def text(self):
        # The terminal turns each line feed into a carriage return and line feed.
        return self.screen.decode("utf-8", "replace").replace("\r\n", "\n")

    def expect(self, wanted, timeout=10.0):
        """Waits until `wanted` is on the screen after what was already seen."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.text().find(wanted, self.seen)
            if at >= 0:
                self.seen = at + len(wanted)
                return
            remaining = deadline - time.monotonic()
            ready = select.select([self.master], [], [], max(remaining, 0))[0] if remaining > 0 else []
            chunk = b""
            if ready:
                try:
                    chunk = os.read(self.master, 4096)
                except OSError:  # the program has closed the terminal
                    pass
            if not chunk:
                raise AssertionError(f"never on the screen: {wanted!r}\nscreen ends with: {self.text()[-400:]!r}")
            self.screen += chunk

    def type(self, keys):
        os.write(self.master, keys.encode())

    def answer(self, prompt, keys):
        self.expect(prompt)
        if self.editing:
            self.wait_for_editor()
        self.type(keys)

    def finish(self, wanted_status=0):
        if wanted_status == 0:
            self.expect(FAREWELL)
        status = self.process.wait(timeout=10)
        error = self.process.stderr.read()
        self.left_as = self.line_mode_and_echo()
        os.close(self.master)
        os.close(self.slave)
        assert status == wanted_status, f"exit status {status}, expected {wanted_status}"
        assert error == b"", f"standard error: {error!r}"


def session_ending_with_zero(t):
    t.answer(MENU_PROMPT, "1\n")
    t.answer("Enter a new Student's ID: ", "900\n")
    t.answer("Enter Student's First Name: ", "Nia\n")
    t.answer("Enter Student's Last Name: ", "Rowe\n")
    t.answer("Enter Student's phone Number: ", "5551212\n")
    t.answer(MENU_PROMPT, "3\n")
    t.answer("Enter Student's ID: ", "900\n")
    t.expect("900 5551212 NiaRowe\n")
    t.answer(MENU_PROMPT, "4\n")
    t.answer("Enter Student's ID: ", "900\n")
    t.expect("900 5551212 NiaRowe\n")
    t.answer("Enter First Name: ", "Nia\n")
    t.answer("Enter Last Name: ", "Stone\n")
    t.answer("Enter new phone number: ", "5553434\n")
    t.expect("ID Updated SuccessFully!!!!\n")
    t.answer(MENU_PROMPT, "5\n")
    t.expect("\n\n Inorder: \n900 5553434 NiaStone \n1110 5558301 OdwinHollerd \n")
    # A failed entry is answered as soon as its line is typed.
    t.answer(MENU_PROMPT, "3\n")
    t.answer("Enter Student's ID: ", "abc\n")
    t.expect("\n Enter numbers between 1-7 \n")
    t.answer(MENU_PROMPT, "9\n")
    t.expect("\n Enter numbers between 1-7 \n")
    t.answer(MENU_PROMPT, "0\n")
    t.finish()


def session_ending_with_ctrl_d(t):
    t.answer(MENU_PROMPT, "3\n")
    t.answer("Enter Student's ID: ", "5142\n")
    t.expect("5142 5550022 ElvraVantorff\n")
    t.answer(MENU_PROMPT, "\x04")
    t.finish()


def plain_session_writes_no_control_sequence(t):
    session_ending_with_zero(t)
    assert b"\x1b" not in t.screen, t.screen[:300]


def hang_up(t):
    """The terminal goes away while the program waits: reading it fails, and
    so does writing the farewell to it."""
    t.answer(MENU_PROMPT, "3\n")
    t.expect("Enter Student's ID: ")
    os.close(t.master)
    status = t.process.wait(timeout=10)
    error = t.process.stderr.read()
    os.close(t.slave)
    assert status == 1 and error == b"", (status, error)


def output_to_a_pipe(program):
    """Typed at a terminal, the output piped on: read plainly, so the output
    is the same bytes as from a script."""
    keys = b"3 5142\n0\n"
    read_end, write_end = os.pipe()
    t = Terminal(program, "xterm", stdout=write_end)
    os.close(write_end)
    os.write(t.master, keys)
    output = b""
    for piece in iter(lambda: os.read(read_end, 4096), b""):
        output += piece
    os.close(read_end)
    status = t.process.wait(timeout=10)
    os.close(t.master)
    os.close(t.slave)
    scripted = subprocess.run([program], input=keys, capture_output=True, timeout=10).stdout
    assert status == 0, status
    assert output == scripted, output[-300:]


def editing_fixes_and_recalls(t):
    t.answer(MENU_PROMPT, "1\n")
    t.answer("Enter a new Student's ID: ", "900\n")
    t.answer("Enter Student's First Name: ", "Bob" + LEFT + LEFT + "X\n")
    # An empty line is skipped, and not remembered: Up brings back "BXob".
    t.answer("Enter Student's Last Name: ", "\n")
    t.expect("\n")
    t.wait_for_editor()
    t.type(UP)
    t.expect("BXob")
    t.type("\n")
    t.answer("Enter Student's phone Number: ", "5551212\n")
    t.answer(MENU_PROMPT, "3\n")
    t.answer("Enter Student's ID: ", "900\n")
    t.expect("900 5551212 BXobBXob\n")
    t.answer(MENU_PROMPT, "0\n")
    t.finish()


def ctrl_d_inside_a_line_deletes(t):
    t.answer(MENU_PROMPT, "3\n")
    t.answer("Enter Student's ID: ", "51x42" + LEFT + LEFT + LEFT + "\x04\n")
    t.expect("5142 5550022 ElvraVantorff\n")
    # At the end of a line it does nothing.
    t.answer(MENU_PROMPT, "3\x04\n")
    t.answer("Enter Student's ID: ", "5254\n")
    t.expect("5254 5552121 IrviaDunmoore\n")
    t.answer(MENU_PROMPT, "0\n")
    t.finish()


def editing_takes_a_whole_insert_on_one_line(t):
    t.answer(MENU_PROMPT, "1 901 Ann Lee 5550000\n")
    t.expect("Enter Student's phone Number: ")
    t.answer(MENU_PROMPT, "3 901\n")
    t.expect("Enter Student's ID: 901 5550000 AnnLee\n")
    t.answer(MENU_PROMPT, "\x04")
    t.finish()


def interrupted_in_a_line(key, sig):
    def session(t):
        t.answer(MENU_PROMPT, "1\n")
        t.answer("Enter a new Student's ID: ", "90")
        t.expect("90")
        t.type(key)
        t.finish(-sig)
        assert t.left_as == (True, True), "the terminal was not given back"
    session.__name__ = f"interrupted_by_{sig.name}"
    return session


PLAIN_SESSIONS = [session_ending_with_zero, session_ending_with_ctrl_d]
EDITING_SESSIONS = [editing_fixes_and_recalls, ctrl_d_inside_a_line_deletes,
                    editing_takes_a_whole_insert_on_one_line,
                    interrupted_in_a_line("\x03", signal.SIGINT),
                    interrupted_in_a_line("\x1c", signal.SIGQUIT)]


def main():
    program = sys.argv[1]
    runs = [(term, session) for term in (None, "dumb", "xterm") for session in PLAIN_SESSIONS]
    runs += [(term, plain_session_writes_no_control_sequence) for term in (None, "dumb", "")]
    runs += [("xterm", session) for session in EDITING_SESSIONS]
    for term, session in runs:
        session(Terminal(program, term))
        print(f"TERM={term!r}: {session.__name__} passed")
    # Without the terminal as its controlling one, a hang-up raises no signal.
    for term in ("dumb", "xterm"):
        hang_up(Terminal(program, term, controlling=False))
        print(f"TERM={term!r}: hang_up passed")
    output_to_a_pipe(program)
    print("output_to_a_pipe passed")


if __name__ == "__main__":
    main()
