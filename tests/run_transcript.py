"""Runs the program on one transcript input and compares everything it does.

Usage: run_transcript.py [--emulator EMULATOR | --wine WINE] PROGRAM CASE.in [ARGUMENT...]

The expected standard output is CASE.out beside the input. Standard error must
stay empty and the exit status must be 0. Any ARGUMENTs are given to the
program, which must take no notice of them. With an EMULATOR (QEMU, for a
build for another processor) or WINE (for the Windows build) the program
runs under it; the exact output shows that it did.
"""
import difflib
import pathlib
import subprocess
import sys

from lifeline import tied


def main() -> int:
    args = sys.argv[1:]
    emulator = []
    if args[0] in ("--emulator", "--wine"):
        emulator, args = [args[1]], args[2:]
    program, case_in, arguments = args[0], pathlib.Path(args[1]), args[2:]
    expected = case_in.with_suffix(".out").read_bytes()
    run = subprocess.run([*emulator, program, *arguments], input=case_in.read_bytes(),
                         capture_output=True, timeout=60, preexec_fn=tied())
    problems = []
    if run.returncode != 0:
        problems.append(f"exit status {run.returncode}, expected 0")
    if run.stderr:
        problems.append(f"standard error is not empty: {run.stderr[:200]!r}")
    if run.stdout != expected:
        diff = difflib.unified_diff(
            expected.decode("utf-8", "backslashreplace").splitlines(keepends=True),
            run.stdout.decode("utf-8", "backslashreplace").splitlines(keepends=True),
            "expected", "actual")
        problems.append("standard output differs:\n" + "".join(diff))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
