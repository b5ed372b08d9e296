"""Every driver that starts the program ties it to itself (lifeline.py):
when CTest kills a driver whose time ran out, what it started goes too.

Usage: lifeline_test.py TESTS_DIR

Each driver is started on a program that never ends (a script that notes
its process ID, then sleeps) and, once the program runs, killed with
SIGKILL as CTest kills a test. Every program it started must then be gone
within a few seconds, and so must everything else it had started and that
still ran when it was killed: a terminal in a window, its X server, what
runs in the terminal.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SETTLE, GONE_WITHIN = 0.5, 5.0


def gone(pid):
    """Whether `pid` has ended (a zombie waiting for its reaper has)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def descendants(pid):
    """The processes that `pid` started, and those they started, as they
    run now."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (FileNotFoundError, ProcessLookupError):
                pass
    found, frontier = set(), {pid}
    while frontier:
        frontier = {child for child, parent in parents.items() if parent in frontier} - found
        found |= frontier
    return found


def started(pids_file):
    with open(pids_file) as pids:
        return [int(line) for line in pids if line.strip()]


def check(driver_command, pids_file):
    open(pids_file, "w").close()
    driver = subprocess.Popen(driver_command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not started(pids_file):
        assert driver.poll() is None, f"{driver_command[1]} ended before it started the program"
        assert time.monotonic() < deadline, f"{driver_command[1]} never started the program"
        time.sleep(0.05)
    time.sleep(SETTLE)
    running = descendants(driver.pid)
    driver.kill()
    driver.wait()
    deadline = time.monotonic() + GONE_WITHIN
    while True:
        left = sorted(pid for pid in running.union(started(pids_file)) if not gone(pid))
        if not left:
            break
        if time.monotonic() > deadline:
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            raise AssertionError(f"{' '.join(driver_command[1:])}: left running: {left}")
        time.sleep(0.05)
    print(f"{' '.join(map(os.path.basename, driver_command[1:]))}: "
          f"{len(started(pids_file))} started, {len(running)} running, none left")


def main():
    tests = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        pids_file = os.path.join(scratch, "pids")
        program = os.path.join(scratch, "never_ends")
        with open(program, "w") as script:
            script.write(f"#!/bin/sh\necho $$ >> {pids_file}\nexec sleep 600\n")
        os.chmod(program, 0o755)
        python = sys.executable
        drivers = [
            [python, f"{tests}/run_transcript.py", program, f"{tests}/transcripts/tour.in"],
            [python, f"{tests}/faults_test.py", program, f"{tests}/transcripts", "input-trickling"],
            [python, f"{tests}/limits_test.py", program, "long-input"],
            [python, f"{tests}/terminal_test.py", program, "ctrl-c"],
        ]
        if shutil.which("tmux"):
            drivers.append([python, f"{tests}/terminal_test.py", program, "resized-twice-in-tmux"])
        # Terminals in a window on an X server of the case's own.
        if shutil.which("Xvfb"):
            drivers += [[python, f"{tests}/terminal_test.py", program, f"resized-twice-in-{name}"]
                        for name in ("xterm", "kitty") if shutil.which(name)]
        if shutil.which("valgrind"):
            drivers.append([python, f"{tests}/memcheck_test.py", program])
        for command in drivers:
            check(command, pids_file)


if __name__ == "__main__":
    main()
