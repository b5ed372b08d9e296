"""Times the real program on bulk loads piped into it.

For every order and size: an input that inserts N students (IDs 1..N in the
given order), lists the register three ways and exits. The program's output
goes to /dev/null. Printed per run: wall time, peak memory (maximum resident
set), and peak memory per record over that of the idle program (the seven
samples and an exit).

With --baseline, each run is also compared with the time it takes merely to
write the same output with one write() per flush, as the program flushes: the
program runs once with a small preloaded library that records the size of each
of its writes, and a replayer then issues exactly those writes from memory.
That replay is the floor of any program under the flush rules; the row gives
the program's own work (its seconds above the floor) beside the ratio, and
what one write() costs on this machine (the replay's time over its calls), on
which the ratio depends.

Own work smaller than the run-to-run spread (the widest gap between the
repeats of the program or of the replay) cannot be told from none: the row
then gives "<" and that spread instead of a figure.

With --against OTHER, a second build runs on the same inputs, its runs taking
turns with the first's and the replay's, so that a change in the machine's
load falls on all alike; it gets rows of its own. Every figure is the fastest
of the repeats.

The default sizes take about a minute with --baseline on two cores; the full
run of the benchmark notes (--sizes 100000,250000,400000,1000000) about four.

Usage: bulk_load.py PROGRAM [--sizes 100000,200000] [--orders ascending,...]
                    [--repeat 3] [--baseline] [--against OTHER]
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


def timed_run(argv, input_path, peak_memory):
    """Wall seconds and peak resident memory (bytes) of one run, started
    from the small launcher `peak_memory`."""
    with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
        start = time.perf_counter()
        run = subprocess.run([peak_memory, *argv], stdin=stdin, stdout=stdout,
                             stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"{argv[0]} failed with status {run.returncode}")
    return elapsed, int(run.stderr)


def compile_tool(workdir, source, *flags):
    built = workdir / pathlib.Path(source).stem
    subprocess.run(["cc", "-O2", *flags, "-o", built, HERE / source], check=True)
    return built


def build_baseline_tools(workdir):
    """Compiles the write recorder (preloaded) and the replayer."""
    recorder = workdir / "write_recorder.so"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", recorder, HERE / "write_recorder.c", "-ldl"],
                   check=True)
    return recorder, compile_tool(workdir, "replay_writes.c")


def record_writes(program, input_path, tools, workdir):
    """Runs the program once with the recorder; returns the replay command
    and the number of writes it makes."""
    recorder, replayer = tools
    sizes, output = workdir / "write_sizes", workdir / "output"
    env = dict(os.environ, LD_PRELOAD=str(recorder), WRITE_SIZES=str(sizes))
    with open(input_path, "rb") as stdin, open(output, "wb") as stdout:
        subprocess.run([program], stdin=stdin, stdout=stdout, env=env, check=True)
    return [replayer, output, sizes], sizes.stat().st_size // 8


def idle_peak(program, workdir, peak_memory):
    """Peak memory of the program that only starts and exits."""
    path = workdir / "idle"
    path.write_bytes(b"0\n")
    return min(timed_run([program], path, peak_memory)[1] for _ in range(3))


def own_work(seconds, runs, floors):
    """The program's seconds above the floor, or "<" and the run-to-run
    spread when they are within it."""
    spread = max(max(r[0] for r in runs) - min(r[0] for r in runs), max(floors) - min(floors))
    return f"{seconds:.3f}" if seconds > spread else f"<{spread:.3f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--sizes", default="100000,200000")
    parser.add_argument("--orders", default=",".join(ORDERS))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--baseline", action="store_true")
    parser.add_argument("--against")
    args = parser.parse_args()
    programs = [str(pathlib.Path(p).resolve()) for p in (args.program, args.against) if p]

    with tempfile.TemporaryDirectory() as tmp:
        workdir = pathlib.Path(tmp)
        peak_memory = compile_tool(workdir, "peak_memory.c")
        tools = build_baseline_tools(workdir) if args.baseline else None
        idle = {program: idle_peak(program, workdir, peak_memory) for program in programs}
        header = f"{'order':<11}{'N':>9}{'seconds':>10}{'peak MiB':>10}{'B/record':>10}"
        if tools:
            header += f"{'write-only s':>14}{'own s':>8}{'ratio':>7}{'ns/write':>10}"
        if len(programs) > 1:
            header += "  program"
        print(header)
        for n in (int(s) for s in args.sizes.split(",")):
            for order in args.orders.split(","):
                input_path = workdir / "input"
                write_input(order, n, input_path)
                replay, writes = record_writes(programs[0], input_path, tools, workdir) \
                    if tools else (None, 0)
                runs = {program: [] for program in programs}
                base = []
                # The programs and the replay take turns.
                for _ in range(args.repeat):
                    for program in programs:
                        runs[program].append(timed_run([program], input_path, peak_memory))
                    if replay:
                        base.append(timed_run(replay, os.devnull, peak_memory)[0])
                for program in programs:
                    seconds = min(r[0] for r in runs[program])
                    peak = max(r[1] for r in runs[program])
                    row = f"{order:<11}{n:>9}{seconds:>10.3f}{peak / 2**20:>10.1f}" \
                          f"{(peak - idle[program]) / n:>10.1f}"
                    if replay:
                        floor = min(base)
                        row += f"{floor:>14.3f}{own_work(seconds - floor, runs[program], base):>8}" \
                               f"{seconds / floor:>7.2f}{floor / writes * 1e9:>10.0f}"
                    if len(programs) > 1:
                        row += f"  {program}"
                    print(row, flush=True)


if __name__ == "__main__":
    main()
