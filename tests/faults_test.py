"""Runs the real program with standard input and output that misbehave.

Usage: faults_test.py [--emulator EMULATOR | --wine WINE] PROGRAM TRANSCRIPTS_DIR CASE

With an EMULATOR (QEMU, for a build for another processor), or WINE for the
Windows build, the program runs under it, and a plain run must first give
its exact transcript, so that no case passes with a program that never
started. Where Windows has no such fault, the case says so and is reported
as skipped (status 77), never as passed.

Every case wants nothing on standard error and a defined end:
  input-closed      descriptor 0 closed: the end-of-input answer (the
                    farewell), status 1;
  input-directory   a directory as standard input: the same;
  input-nonblocking descriptor 0 non-blocking, the input arriving late: the
                    whole tour, exactly, status 0;
  input-trickling   the tour arriving one byte at a time: the whole tour,
                    exactly, status 0;
  output-full       standard output /dev/full under a bulk load: status 1;
  output-full-no-input  the same with empty input, so that only the banner
                    and the farewell fail: status 1;
  output-closed     descriptor 1 closed: status 1;
  reader-gone       the pipe's reader leaves while SIGPIPE is ignored:
                    status 1;
  reader-gone-sigpipe  the same with SIGPIPE at its default: the system ends
                    the program by that signal, as any program in a pipeline;
  output-nonblocking  descriptor 1 a non-blocking pipe with a slow reader:
                    every byte of a bulk load arrives, in order, status 0;
  output-gone-input-open  the pipe's reader gone before the start (SIGPIPE
                    ignored) and standard input a pipe that stays open with
                    nothing in it: status 1 at once, with no wait for input
                    that cannot be answered.
"""
import fcntl
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time

from lifeline import tied

def bulk_load(n):
    rows = b"".join(b"1\n%d\nFirst%d\nLast\n%d\n" % (i, i, 5550000 + i) for i in range(n))
    return rows + b"5\n6\n7\n0\n"


def set_nonblocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


EMULATOR = []
SKIPPED = 77


def command(program):
    return [*EMULATOR, program]


def run(program, stdin, stdout, preexec_fn=None, timeout=60):
    """Status and standard error of one run on the given descriptors."""
    child = subprocess.Popen(command(program), stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                             preexec_fn=tied(preexec_fn))
    _, errors = child.communicate(timeout=timeout)
    return child.returncode, errors


def expect(status, errors, wanted_status):
    assert errors == b"", f"standard error: {errors[:300]!r}"
    assert status == wanted_status, f"exit status {status}, expected {wanted_status}"


def output_of(program, stdin_bytes, preexec_fn=None):
    with tempfile.TemporaryFile() as out:
        with tempfile.TemporaryFile() as feed:
            feed.write(stdin_bytes)
            feed.seek(0)
            status, errors = run(program, feed, out, preexec_fn)
        out.seek(0)
        return status, errors, out.read()


def input_closed(program, transcripts):
    status, errors, output = output_of(program, b"", preexec_fn=lambda: os.close(0))
    expect(status, errors, 1)
    assert output == (transcripts / "eof_empty_input.out").read_bytes(), output[-200:]


def input_directory(program, transcripts):
    with tempfile.TemporaryFile() as out, tempfile.TemporaryDirectory() as directory:
        fd = os.open(directory, os.O_RDONLY | os.O_DIRECTORY)
        try:
            status, errors = run(program, fd, out)
        finally:
            os.close(fd)
        out.seek(0)
        output = out.read()
    expect(status, errors, 1)
    assert output == (transcripts / "eof_empty_input.out").read_bytes(), output[-200:]


def tour_fed_in_pieces(program, transcripts, pieces, nonblocking):
    """The tour written into a pipe in `pieces`, a moment apart, after the
    program has met the empty pipe; it must come out whole and exact."""
    read_end, write_end = os.pipe()
    if nonblocking:
        set_nonblocking(read_end)
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen(command(program), stdin=read_end, stdout=out,
                                 stderr=subprocess.PIPE, preexec_fn=tied())
        os.close(read_end)
        time.sleep(0.3)  # the program meets an empty pipe first
        for piece in pieces((transcripts / "tour.in").read_bytes()):
            os.write(write_end, piece)
            time.sleep(0.002)
        os.close(write_end)
        errors = child.stderr.read()
        status = child.wait(timeout=60)
        out.seek(0)
        output = out.read()
    expect(status, errors, 0)
    assert output == (transcripts / "tour.out").read_bytes(), output[-300:]


def input_nonblocking(program, transcripts):
    tour_fed_in_pieces(program, transcripts, lambda tour: tour.splitlines(keepends=True),
                       nonblocking=True)


def input_trickling(program, transcripts):
    tour_fed_in_pieces(program, transcripts, lambda tour: (bytes([b]) for b in tour),
                       nonblocking=False)


def into_dev_full(program, load):
    with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as feed:
        feed.write(load)
        feed.seek(0)
        status, errors = run(program, feed, full)
    expect(status, errors, 1)


def output_full(program, _):
    into_dev_full(program, bulk_load(20000))


def output_full_no_input(program, _):
    into_dev_full(program, b"")


def output_closed(program, _):
    status, errors, _ = output_of(program, b"5\n0\n", preexec_fn=lambda: os.close(1))
    expect(status, errors, 1)


def reader_leaves(program, sigpipe):
    """Reads the first lines of a bulk load's output, then closes the pipe.
    Returns the exit status and standard error."""
    def set_sigpipe():
        signal.signal(signal.SIGPIPE, sigpipe)

    with tempfile.TemporaryFile() as feed:
        feed.write(bulk_load(20000))
        feed.seek(0)
        child = subprocess.Popen(command(program), stdin=feed, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, preexec_fn=tied(set_sigpipe))
        errors = []
        reader = threading.Thread(target=lambda: errors.append(child.stderr.read()))
        reader.start()
        assert child.stdout.read(1000).startswith(b"*" * 54)
        child.stdout.close()
        status = child.wait(timeout=60)
        reader.join()
    return status, errors[0]


def reader_gone(program, _):
    status, errors = reader_leaves(program, signal.SIG_IGN)
    expect(status, errors, 1)


def reader_gone_sigpipe(program, _):
    status, errors = reader_leaves(program, signal.SIG_DFL)
    expect(status, errors, -signal.SIGPIPE)


def output_nonblocking(program, _):
    load = bulk_load(5000)
    status, errors, wanted = output_of(program, load)
    expect(status, errors, 0)
    read_end, write_end = os.pipe()
    set_nonblocking(write_end)
    with tempfile.TemporaryFile() as feed:
        feed.write(load)
        feed.seek(0)
        child = subprocess.Popen(command(program), stdin=feed, stdout=write_end,
                                 stderr=subprocess.PIPE, preexec_fn=tied())
        os.close(write_end)
        pieces = []
        while True:
            piece = os.read(read_end, 1 << 12)
            if not piece:
                break
            pieces.append(piece)
            time.sleep(0.001)  # slower than the program writes
        os.close(read_end)
        errors = child.stderr.read()
        status = child.wait(timeout=60)
    expect(status, errors, 0)
    got = b"".join(pieces)
    assert got == wanted, f"{len(got)} of {len(wanted)} bytes arrived"


def output_gone_input_open(program, _):
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    os.close(out_read)
    child = subprocess.Popen(command(program), stdin=in_read, stdout=out_write,
                             stderr=subprocess.PIPE,
                             preexec_fn=tied(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)))
    os.close(in_read)
    os.close(out_write)
    try:
        # Long enough for a start under an emulator, far shorter than a wait
        # for input.
        status = child.wait(timeout=20)
        errors = child.stderr.read()
    finally:
        os.close(in_write)
        child.kill()
        child.wait()
    expect(status, errors, 1)


CASES = {
    "input-closed": input_closed,
    "input-directory": input_directory,
    "input-nonblocking": input_nonblocking,
    "input-trickling": input_trickling,
    "output-full": output_full,
    "output-full-no-input": output_full_no_input,
    "output-closed": output_closed,
    "reader-gone": reader_gone,
    "reader-gone-sigpipe": reader_gone_sigpipe,
    "output-nonblocking": output_nonblocking,
    "output-gone-input-open": output_gone_input_open,
}


# What a Windows program cannot meet, and why.
NOT_ON_WINDOWS = {
    "input-directory": "a directory cannot be a Windows program's standard input",
    "input-nonblocking": "Windows has no non-blocking descriptors",
    "reader-gone-sigpipe": "Windows has no SIGPIPE",
    "output-nonblocking": "Windows has no non-blocking descriptors",
}


def main():
    args = sys.argv[1:]
    windows = args[0] == "--wine"
    if args[0] in ("--emulator", "--wine"):
        EMULATOR.append(args[1])
        args = args[2:]
    program, transcripts, case = args[0], pathlib.Path(args[1]), args[2]
    if EMULATOR:
        if windows and case in NOT_ON_WINDOWS:
            print(f"{case}: not run: {NOT_ON_WINDOWS[case]}")
            sys.exit(SKIPPED)
        status, errors, output = output_of(program, b"0\n")
        expect(status, errors, 0)
        assert output == (transcripts / "exit_at_once.out").read_bytes(), \
            f"the program did not run under {EMULATOR[0]}: {output[:200]!r}"
    CASES[case](program, transcripts)
    print(f"{case}: passed")


if __name__ == "__main__":
    main()
