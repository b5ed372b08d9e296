"""Drives the program on a pseudo-terminal as a person would.

Usage: terminal_test.py PROGRAM

Each answer is typed only once its prompt is on the screen, so every prompt
must have been flushed before the program waits: a pipe cannot show that.
One session inserts, finds, updates, lists, makes an invalid choice and
leaves with 0; another leaves with Ctrl-D. Both must end with the farewell
line and status 0, with nothing on standard error.
"""
import os
import pty
import select
import subprocess
import sys
import time

MENU_PROMPT = "Please make your selection between (0-7):"
FAREWELL = "Thank You for using my Program! BYE!!!!!!!\n"


class Terminal:
    def __init__(self, program):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen([program], stdin=slave, stdout=slave,
                                        stderr=subprocess.PIPE, close_fds=True)
        os.close(slave)
        self.screen = b""
        self.seen = 0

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
        self.type(keys)

    def finish(self):
        self.expect(FAREWELL)
        status = self.process.wait(timeout=10)
        error = self.process.stderr.read()
        os.close(self.master)
        assert status == 0, f"exit status {status}"
        assert error == b"", f"standard error: {error!r}"


def session_ending_with_zero(program):
    t = Terminal(program)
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
    t.answer(MENU_PROMPT, "9\n")
    t.expect("\n Enter numbers between 1-7 \n")
    t.answer(MENU_PROMPT, "0\n")
    t.finish()


def session_ending_with_ctrl_d(program):
    t = Terminal(program)
    t.answer(MENU_PROMPT, "3\n")
    t.answer("Enter Student's ID: ", "5142\n")
    t.expect("5142 5550022 ElvraVantorff\n")
    t.answer(MENU_PROMPT, "\x04")
    t.finish()


def main():
    program = sys.argv[1]
    session_ending_with_zero(program)
    session_ending_with_ctrl_d(program)
    print("terminal sessions passed")


if __name__ == "__main__":
    main()
