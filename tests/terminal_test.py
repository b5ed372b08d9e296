"""Drives the program on a pseudo-terminal as a person would, and judges the
screen a person sees.

Usage: terminal_test.py [--emulator EMULATOR | --wine WINE] PROGRAM CASE
       terminal_test.py --list     the names of the cases, one a line

With an EMULATOR (QEMU, for a build for another processor) every case runs
the program through it. With WINE, PROGRAM is the Windows build, and the
cases are windows-console (typed at the console Wine gives it, which edits
its lines itself) and escape-stored-from-a-pipe.

The cases live in the package beside this file (terminal/).
"""
import sys

from terminal import common
from terminal.cases import CASES, NOT_UNDER_AN_EMULATOR, WINDOWS_CASES

SKIPPED = 77


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return
    args = sys.argv[1:]
    windows = args[0] == "--wine"
    if args[0] in ("--emulator", "--wine"):
        common.EMULATOR.append(args[1])
        args = args[2:]
    program, case = args
    if common.EMULATOR and not windows and case in NOT_UNDER_AN_EMULATOR:
        print(f"{case}: not run under {common.EMULATOR[0]}: {NOT_UNDER_AN_EMULATOR[case]}")
        sys.exit(SKIPPED)
    (WINDOWS_CASES if windows else CASES)[case](program)
    print(f"{case}: passed")


if __name__ == "__main__":
    main()
