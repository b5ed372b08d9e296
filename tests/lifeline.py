"""Ties each program a test starts to the test's own process, so that no
program outlives its test, however the test ends: passed, failed, raised, or
killed when its time ran out (CTest kills the test alone, not what it
started).

`tied(then)` is a preexec_fn: in the child, before the program starts, it
asks Linux to kill the child when the test's process goes (PR_SET_PDEATHSIG),
then runs `then`. A child whose test has gone already ends at once. On a
system without that call nothing is asked, and the tests' own timeouts
serve.
"""
import ctypes
import os
import signal
import sys

PR_SET_PDEATHSIG = 1
_LIBC = ctypes.CDLL(None, use_errno=True) if sys.platform.startswith("linux") else None


def tied(then=None):
    test = os.getpid()

    def preexec():
        if _LIBC is not None:
            _LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
            if os.getppid() != test:
                os._exit(1)
        if then is not None:
            then()
    return preexec
