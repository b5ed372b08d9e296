"""Times a paste at a terminal: the program on a pseudo-terminal waits at its
menu prompt under its line editor, a line of N characters arrives at once,
as a terminal sends a paste, and the clock stops when the last of them has
been drawn. Each program given is timed turn about with the others, and
with the floor: `cat` on a terminal in raw mode without echo, which draws
what comes as it comes and does nothing else. Every figure is the fastest of
the repeats, with the median beside it.

Usage: paste_at_a_terminal.py [--characters N] [--repeat R] PROGRAM [OTHER...]
"""
import argparse
import os
import pty
import select
import statistics
import subprocess
import sys
import termios
import time

PROMPT = b"Please make your selection between (0-7):"


def waits_for_a_line(fd):
    """Whether the program has the terminal in its editor's modes."""
    return not termios.tcgetattr(fd)[3] & termios.ICANON


def read_until(master, wanted, seen, deadline):
    while wanted not in seen:
        if time.monotonic() > deadline:
            raise SystemExit(f"never came: {wanted[-40:]!r}")
        if select.select([master], [], [], 0.05)[0]:
            seen += os.read(master, 1 << 16)
    return seen


def one_paste(command, characters, last):
    """Seconds from the paste's first byte to its last drawn."""
    master, slave = pty.openpty()
    env = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8")
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                               env=env, start_new_session=True)
    try:
        deadline = time.monotonic() + 30
        if command[0] != "sh":
            read_until(master, PROMPT, b"", deadline)
        while not waits_for_a_line(slave):
            time.sleep(0.001)
        paste = b"x" * (characters - 1) + last
        os.set_blocking(master, False)
        started = time.monotonic()
        sent, seen = 0, b""
        while last not in seen:
            if time.monotonic() > deadline:
                raise SystemExit(f"{command[0]}: the paste was never drawn whole")
            writable = [master] if sent < len(paste) else []
            readable, writable, _ = select.select([master], writable, [], 1)
            if writable:
                try:
                    sent += os.write(master, paste[sent:])
                except BlockingIOError:
                    pass
            if readable:
                seen = seen[-len(last):] + os.read(master, 1 << 16)
        return time.monotonic() - started
    finally:
        process.kill()
        process.wait()
        os.close(master)
        os.close(slave)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--characters", type=int, default=10000)
    parser.add_argument("--repeat", type=int, default=10)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    floor = ["sh", "-c", "stty raw -echo; exec cat"]
    commands = [floor] + [[program] for program in args.programs]
    names = ["floor (cat, raw)"] + args.programs
    times = {name: [] for name in names}
    # The last character is one the editors draw as it is, and comes once.
    for _ in range(args.repeat):
        for name, command in zip(names, commands):
            times[name].append(one_paste(command, args.characters, b"Z"))
    floor_time = min(times[names[0]])
    print(f"a paste of {args.characters} characters at a terminal, fastest of {args.repeat}")
    print(f"{'':40} {'fastest':>10} {'median':>10} {'own work':>10}")
    for name in names:
        fastest = min(times[name])
        print(f"{name:40} {fastest * 1000:8.1f} ms {statistics.median(times[name]) * 1000:7.1f} ms"
              f" {(fastest - floor_time) * 1000:7.1f} ms")


if __name__ == "__main__":
    main()
