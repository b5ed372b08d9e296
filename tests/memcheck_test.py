"""A long session under Valgrind's memcheck.

Usage: memcheck_test.py PROGRAM

Thousands of passes through every menu row, bad input included, must give no
memcheck error and leave no block allocated at exit.
"""
import random
import subprocess
import sys

from lifeline import tied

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
        input=session().encode(), capture_output=True, timeout=1200, preexec_fn=tied())
    report = run.stderr.decode(errors="replace")
    assert run.returncode == 0, f"status {run.returncode}\n{report[-3000:]}"
    assert "ERROR SUMMARY: 0 errors" in report, report[-3000:]
    assert "All heap blocks were freed" in report, report[-3000:]
    print("memcheck: no errors, every block freed")


if __name__ == "__main__":
    main()
