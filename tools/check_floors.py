"""Holds the program's floors: a file includes the program's own headers
only from its own folder and the folders below it, never from one above or
from the tests. Prints each include that breaks the rule; exits 1 if any.

Usage: check_floors.py [SOURCE_DIR]
"""
import pathlib
import re
import sys

FLOORS = ["platform", "editor", "io", "register", "console", "main.cpp"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]*"', re.MULTILINE)


def broken_includes(root):
    for floor, name in enumerate(FLOORS):
        top = root / name
        for source in [top] if top.is_file() else sorted(top.rglob("*.[ch]*")):
            text = source.read_text(encoding="utf-8")
            for include in INCLUDE.finditer(text):
                folder = include.group(1)
                if folder not in FLOORS[:floor + 1]:
                    line = text.count("\n", 0, include.start()) + 1
                    why = "a floor above it" if folder in FLOORS else "no floor of the program"
                    yield (f"{source.relative_to(root)}:{line}: {include.group(0).strip()}: "
                           f"{name} may not use {folder}/, {why}")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    broken = list(broken_includes(root))
    print("\n".join(broken) if broken else f"floors hold: {' -> '.join(FLOORS)}")
    sys.exit(1 if broken else 0)


if __name__ == "__main__":
    main()
