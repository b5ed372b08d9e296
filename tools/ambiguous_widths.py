"""Writes editor/ambiguous_widths.inc, the ranges of characters whose width is
East Asian Ambiguous (one column, or two where the terminal is set for
East Asian text), from Unicode's EastAsianWidth.txt.

Usage: ambiguous_widths.py [EastAsianWidth.txt] > editor/ambiguous_widths.inc

Debian's unicode-data has the file of the Unicode version utf8proc is built
for (15.0 in Debian 12); CI checks that the table is what it gives.
"""
import re
import sys


def ranges(path):
    found = []
    for line in open(path, encoding="utf-8"):
        match = re.match(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*A\b", line)
        if not match:
            continue
        first = int(match.group(1), 16)
        last = int(match.group(2) or match.group(1), 16)
        if found and found[-1][1] + 1 == first:
            found[-1][1] = last
        else:
            found.append([first, last])
    return found


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/EastAsianWidth.txt"
    version = open(path, encoding="utf-8").readline().lstrip("# ").strip()
    print("// The characters of East Asian Ambiguous width, as first and last of each")
    print(f"// range, from Unicode's {version} (tools/ambiguous_widths.py).")
    for first, last in ranges(path):
        print(f"{{0x{first:04X}, 0x{last:04X}}},")


if __name__ == "__main__":
    main()
