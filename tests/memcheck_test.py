"""A long session under Valgrind's memcheck.

Usage: memcheck_test.py PROGRAM

Thousands of passes through every menu row, bad input included, must give no
memcheck error and leave no block that the program itself allocated: the only
blocks allowed at exit are the stream buffers that the C++ runtime sets up
for the whole process when the streams are decoupled from C stdio.
"""
import random
import re
import subprocess
import sys

RUNTIME_STREAM_SETUP = "std::ios_base::sync_with_stdio"


def session(steps=3000):
    pick = random.Random(20261222)
    ids = [5254, 8754, 4848, 8854, 5142, 1110, 6254]
    lines = []
    for step in range(steps):
        row = pick.choice("1111223445678x")
        if row == "1":
            ids.append(pick.randrange(-50, 10000))
            lines.append(f"1\n{ids[-1]}\nFirst{step} Last{'é' * pick.randrange(60)}\n{pick.randrange(10**7)}\n")
        elif row in "234":
            lines.append(f"{row}\n{pick.choice(ids)}\n" + ("New Name 5550000\n" if row == "4" else ""))
        elif row == "x":
            lines.append(pick.choice(["abc\n", "99\n", "1\n-\n", "4\n5254\nOnly\nabc\n"]))
        else:
            lines.append(f"{row}\n")
    return "".join(lines) + "0\n"


def main():
    program = sys.argv[1]
    run = subprocess.run(
        ["valgrind", "--leak-check=full", "--show-leak-kinds=all", "--error-exitcode=99",
         "--errors-for-leak-kinds=definite,indirect,possible", program],
        input=session().encode(), capture_output=True, timeout=1200)
    report = run.stderr.decode(errors="replace")
    assert run.returncode == 0, f"status {run.returncode}\n{report[-3000:]}"
    assert "ERROR SUMMARY: 0 errors" in report, report[-3000:]
    # Each loss record is a paragraph; every one left must come from the
    # runtime's own stream set-up.
    records = [r for r in re.split(r"\n==\d+== \n", report) if "are still reachable" in r]
    foreign = [r for r in records if RUNTIME_STREAM_SETUP not in r]
    assert not foreign, "blocks left at exit:\n" + "\n".join(foreign)
    print(f"memcheck: no errors; {len(records)} runtime stream buffers left, nothing else")


if __name__ == "__main__":
    main()
