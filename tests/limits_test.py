"""Holds the program to its limits on input far larger than a person types.

Usage: limits_test.py [--emulator EMULATOR] PROGRAM
                     long-input|chain-listings N|deep-chain [N]|out-of-memory

With an EMULATOR (QEMU, for a build for another processor) the program runs
under it; out-of-memory is then skipped (status 77), as a limit on the
address space would hold the emulator, not the program.

long-input  a 200 MB word as a first name, then a 200 MB line of garbage at
            the menu: both are skipped as they are read, so peak memory stays
            under 16 MB, and the dialogue goes on as for short input.
chain-listings  a register of N records in ascending and in descending
            order of ID (a single chain either way), listed three ways under a
            256 KB stack: no walk may recurse (a recursive one needs 32 bytes
            a record at the very least, over 1.5 MB at 5*10^4 records).
deep-chain  the same with 10^6 records unless N is given, and then every
            record deleted from the bottom up and the empty register listed.
out-of-memory  a bulk load of up to 4*10^5 records into a process whose
            address space is held to 20 MB: the insert that finds no memory ends the
            run as the end of input does, with the farewell line, but with
            status 1 and nothing on standard error.
"""
import mmap
import os
import resource
import subprocess
import sys
import tempfile
import threading

from lifeline import tied

MB = 1 << 20
SKIPPED = 77
# What runs the program, if anything does.
EMULATOR = []
FAREWELL = b"Thank You for using my Program! BYE!!!!!!!\n"
LISTING_END = b"\n\n*****"  # the separator, then the next menu
# The sample records, deleted leaves first, so that the chain starts alone.
EMPTY_THE_SAMPLES = b"".join(b"2\n%d\n" % i for i in (1110, 5142, 4848, 6254, 8854, 8754, 5254))


def run(program, feed, stdout, limits=()):
    """Runs the program with `feed(pipe)` writing its input, under the given
    (resource, bytes) limits; returns status, standard error and peak
    resident memory in bytes."""
    def set_limits():
        for which, value in limits:
            resource.setrlimit(which, (value, value))

    child = subprocess.Popen([*EMULATOR, program], stdin=subprocess.PIPE, stdout=stdout,
                             stderr=subprocess.PIPE, preexec_fn=tied(set_limits))
    errors = []
    reader = threading.Thread(target=lambda: errors.append(child.stderr.read()))
    reader.start()
    feed(child.stdin)
    child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    reader.join()
    return status, errors[0], usage.ru_maxrss * 1024


def write_repeated(pipe, piece, total):
    block = piece * (MB // len(piece))
    for _ in range(total // len(block)):
        pipe.write(block)


def long_input(program):
    def feed(pipe):
        pipe.write(b"1\n5\n")
        write_repeated(pipe, b"x", 200 * MB)
        pipe.write(b" Last 5551234\n")
        write_repeated(pipe, b"garbage!", 200 * MB)
        pipe.write(b"\n3\n5\n0\n")

    with tempfile.TemporaryFile() as out:
        status, errors, peak = run(program, feed, out)
        out.seek(0)
        output = out.read()
    assert status == 0 and errors == b"", (status, errors[:200])
    assert peak < 16 * MB, f"peak memory {peak / MB:.1f} MB"
    assert len(output) < 10000, f"{len(output)} bytes of output"
    assert b"\n Enter numbers between 1-7 \n" in output
    assert b"Enter Student's ID: 5 5551234 " + b"x" * 99 + b"\n" in output
    assert output.endswith(b"(0-7):" + FAREWELL)
    print(f"long input: peak memory {peak / MB:.1f} MB")


def listing(ids):
    return b"".join(b"%d %d F%dL \n" % (i, 5550000 + i % 10000, i) for i in ids)


def chain_listings(program, n):
    deep_chain(program, n, delete_all=False)


def deep_chain(program, n=1000000, delete_all=True):
    for ascending in (True, False):
        inserted = range(1, n + 1) if ascending else range(n, 0, -1)
        bottom_up = reversed(inserted)  # the last record inserted is the deepest

        def feed(pipe):
            pipe.write(EMPTY_THE_SAMPLES)
            pipe.write(b"".join(b"1\n%d\nF%d\nL\n%d\n" % (i, i, 5550000 + i % 10000) for i in inserted))
            pipe.write(b"5\n6\n7\n")
            if delete_all:
                pipe.write(b"".join(b"2\n%d\n" % i for i in bottom_up))
                pipe.write(b"5\n")
            pipe.write(b"0\n")

        directory = "/dev/shm" if os.path.isdir("/dev/shm") else None
        with tempfile.TemporaryFile(dir=directory) as out:
            status, errors, _ = run(program, feed, out, limits=[(resource.RLIMIT_STACK, 256 * 1024)])
            assert status == 0 and errors == b"", (ascending, status, errors[:200])
            with mmap.mmap(out.fileno(), 0, access=mmap.ACCESS_READ) as screen:
                check_chain_output(screen, n, ascending, delete_all)
        print(f"chain of {n} ({'ascending' if ascending else 'descending'}): passed")


def check_chain_output(screen, n, ascending, deleted_all):
    up, down = range(1, n + 1), range(n, 0, -1)
    # A right chain from 1 lists pre-order as in-order; a left chain from n
    # lists post-order as in-order.
    expected = {b"Inorder": up, b"Preorder": up if ascending else down,
                b"Postorder": down if ascending else up}
    at = 0
    for heading in (b"Inorder", b"Preorder", b"Postorder"):
        start = screen.find(b"\n\n " + heading + b": \n", at)
        assert start >= 0, heading
        start = screen.find(b"\n", start + 3) + 1
        end = screen.find(LISTING_END, start)
        assert screen[start:end] == listing(expected[heading]), heading
        at = end
    if deleted_all:
        # Every record was a leaf when its turn came, so the last listing is empty.
        for refusal in (b"THE ROOT HAS NO CHILDREN", b"The ID Does not Exists in TREE"):
            assert screen.find(refusal) < 0, refusal
        last = screen.rfind(b"\n\n Inorder: \n")
        assert screen[last:].startswith(b"\n\n Inorder: \n" + LISTING_END)
    assert screen[-len(FAREWELL):] == FAREWELL


def out_of_memory(program, n=400000):
    def feed(pipe):
        try:
            for start in range(0, n, 10000):
                pipe.write(b"".join(b"1\n%d\nFirst%d\nLast\n%d\n" % (i, i, i)
                                    for i in range(start, start + 10000)))
            pipe.write(b"5\n0\n")
        except BrokenPipeError:  # the program ended before it read everything
            pass

    with tempfile.TemporaryFile() as out:
        status, errors, _ = run(program, feed, out, limits=[(resource.RLIMIT_AS, 20 * MB)])
        out.seek(0)
        output = out.read()
    assert status == 1 << 8 and errors == b"", (status, errors[:200])
    assert output.endswith(b"Enter Student's phone Number: " + FAREWELL), output[-200:]
    assert b"\n\n Inorder: " not in output
    print(f"out of memory: ended after {output.count(b'Enter a new') - 1} records")


def main():
    args = sys.argv[1:]
    if args[0] == "--emulator":
        EMULATOR.append(args[1])
        args = args[2:]
    program, case, sizes = args[0], args[1], [int(n) for n in args[2:]]
    if EMULATOR and case == "out-of-memory":
        print(f"out-of-memory: not run: {EMULATOR[0]} cannot start in the 20 MB of address space"
              " the program is held to")
        sys.exit(SKIPPED)
    cases = {"long-input": long_input, "chain-listings": chain_listings, "deep-chain": deep_chain,
             "out-of-memory": out_of_memory}
    cases[case](program, *sizes)


if __name__ == "__main__":
    main()
