"""Times the real program on bulk loads piped into it.

For every order and size: an input that inserts N students (IDs 1..N in the
given order), lists the register three ways and exits. The program's output
goes to /dev/null. Printed per run: wall time, peak memory (maximum resident
set), and peak memory per record.

With --baseline, each run is also compared with the time it takes merely to
write the same output with one write() per flush, as the program flushes: the
program runs once with a small preloaded library that records the size of each
of its writes, and a replayer then issues exactly those writes from memory.

Usage: bulk_load.py PROGRAM [--sizes 100000,400000,...] [--orders ascending,...]
                    [--repeat 3] [--baseline]
"""
import argparse
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time

ORDERS = ("ascending", "descending", "zigzag", "random")
HERE = pathlib.Path(__file__).resolve().parent


def ids(order, n):
    if order == "ascending":
        return range(1, n + 1)
    if order == "descending":
        return range(n, 0, -1)
    if order == "zigzag":
        low, high, out = 1, n, []
        while low <= high:
            out.append(low)
            if low != high:
                out.append(high)
            low, high = low + 1, high - 1
        return out
    shuffled = list(range(1, n + 1))
    random.Random(n).shuffle(shuffled)
    return shuffled


def bulk_input(order, n):
    lines = [f"1\n{i}\nFirst{i}\nLast\n{5550000 + i % 10000}\n" for i in ids(order, n)]
    lines.append("5\n6\n7\n0\n")
    return "".join(lines).encode()


def write_input(order, n, path):
    """Writes the bulk input from a child process. The peak that wait4()
    reports for a program includes the memory of the process it was forked
    from, so this one must never hold a large input itself."""
    code = "import sys; sys.path.insert(0, sys.argv[1]); import bulk_load; " \
           "open(sys.argv[4], 'wb').write(bulk_load.bulk_input(sys.argv[2], int(sys.argv[3])))"
    subprocess.run([sys.executable, "-c", code, str(HERE), order, str(n), str(path)], check=True)


def timed_run(argv, input_path, env=None):
    """Wall seconds and peak resident memory (bytes) of one run."""
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdin=stdin, stdout=stdout, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss * 1024


def build_baseline_tools(workdir):
    """Compiles the write recorder (preloaded) and the replayer."""
    recorder = workdir / "write_recorder.so"
    replayer = workdir / "replay_writes"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", recorder, HERE / "write_recorder.c", "-ldl"],
                   check=True)
    subprocess.run(["cc", "-O2", "-o", replayer, HERE / "replay_writes.c"], check=True)
    return recorder, replayer


def record_writes(program, input_path, tools, workdir):
    """Runs the program once with the recorder; returns the replay command."""
    recorder, replayer = tools
    sizes, output = workdir / "write_sizes", workdir / "output"
    env = dict(os.environ, LD_PRELOAD=str(recorder), WRITE_SIZES=str(sizes))
    with open(input_path, "rb") as stdin, open(output, "wb") as stdout:
        subprocess.run([program], stdin=stdin, stdout=stdout, env=env, check=True)
    return [replayer, output, sizes]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--sizes", default="100000,250000,400000,1000000")
    parser.add_argument("--orders", default=",".join(ORDERS))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--baseline", action="store_true")
    args = parser.parse_args()
    program = str(pathlib.Path(args.program).resolve())

    with tempfile.TemporaryDirectory() as tmp:
        workdir = pathlib.Path(tmp)
        tools = build_baseline_tools(workdir) if args.baseline else None
        header = f"{'order':<11}{'N':>9}{'seconds':>10}{'peak MiB':>10}{'B/record':>10}"
        print(header + (f"{'write-only s':>14}{'ratio':>7}" if tools else ""))
        for n in (int(s) for s in args.sizes.split(",")):
            for order in args.orders.split(","):
                input_path = workdir / "input"
                write_input(order, n, input_path)
                replay = record_writes(program, input_path, tools, workdir) if tools else None
                runs, base = [], []
                # Program and replay take turns, so that a change in the
                # machine's load falls on both alike.
                for _ in range(args.repeat):
                    runs.append(timed_run([program], input_path))
                    if replay:
                        base.append(timed_run(replay, os.devnull)[0])
                seconds = min(r[0] for r in runs)
                peak = max(r[1] for r in runs)
                row = f"{order:<11}{n:>9}{seconds:>10.3f}{peak / 2**20:>10.1f}{peak / n:>10.1f}"
                if replay:
                    row += f"{min(base):>14.3f}{seconds / min(base):>7.2f}"
                print(row, flush=True)


if __name__ == "__main__":
    main()
