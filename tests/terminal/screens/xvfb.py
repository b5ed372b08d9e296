"""A virtual X server (Xvfb) of the test's own, started once and gone with
the test, for the terminals that draw in a window."""
import os
import select
import subprocess
import time

from lifeline import tied

_SERVER = []


def display():
    """Starts the X server once for the test, and points what draws in a
    window (GTK, xterm, kitty) at it."""
    if _SERVER:
        return
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "3000x2000x24",
                               "-nolisten", "tcp"], pass_fds=(write,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=tied())
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        assert time.monotonic() < deadline and select.select([read], [], [], 1)[0], \
            "Xvfb never said its display"
        piece = os.read(read, 16)
        assert piece, "Xvfb ended as it started"
        number += piece
    os.close(read)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    os.environ.pop("WAYLAND_DISPLAY", None)
    _SERVER.append(server)
