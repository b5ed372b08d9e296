"""tmux, the second terminal: it flows its rows again at a resize, as most
terminals but xterm do, and draws an emoji sequence joined by ZWJ whole in
two columns. A server of the test's own, a pane's screen read whole
(capture-pane), and what tmux shows of given bytes, for the reference."""
import collections
import functools
import os
import shlex
import subprocess
import tempfile
import time

import wcwidth

from lifeline import tied
from terminal.common import COLUMNS


TMUX_OPTIONS = "set -g status off\n"


class Tmux:
    """A tmux server of the test's own, on a socket in a folder of its own,
    run in the foreground as the test's child (tmux -D), so that it and
    every program in its panes go with the test."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory()
        self.socket = os.path.join(self.folder.name, "socket")
        options = os.path.join(self.folder.name, "tmux.conf")
        with open(options, "w") as f:
            f.write(TMUX_OPTIONS)
        self.server = subprocess.Popen(["tmux", "-D", "-S", self.socket, "-f", options],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, preexec_fn=tied())
        deadline = time.monotonic() + 10
        while subprocess.run(["tmux", "-S", self.socket, "list-sessions"],
                             capture_output=True).returncode not in (0, 1) or \
                not os.path.exists(self.socket):
            assert self.server.poll() is None, "tmux ended as it started"
            assert time.monotonic() < deadline, "tmux never took its socket"
            time.sleep(0.01)
        self.sessions = 0

    def __call__(self, *args):
        """What a tmux command prints."""
        done = subprocess.run(["tmux", "-S", self.socket, *map(str, args)], capture_output=True,
                              timeout=10)
        assert done.returncode == 0, f"tmux {args[0]}: {done.stderr.decode()}"
        return done.stdout.decode()

    def new_session(self, rows, command, *then):
        """A session of its own for `command` (a shell command), `rows` high
        and COLUMNS wide, and the tmux commands `then` after it in the same
        breath, where @NAME@ stands for its name in both; its name."""
        self.sessions += 1
        name = f"s{self.sessions}"
        self("new-session", "-d", "-s", name, "-x", COLUMNS, "-y", rows,
             *(arg.replace("@NAME@", name) for arg in (command, *then)))
        return name

    def screen(self, name):
        lines = self("capture-pane", "-p", "-t", name, ";", "display", "-p", "-t", name,
                     "#{cursor_x} #{cursor_y} #{pane_width} #{pane_height}").split("\n")
        x, y, columns, rows = map(int, lines[-2].split(" "))
        return PaneScreen(lines[:rows], x, y, columns)


@functools.lru_cache(maxsize=None)
def tmux():
    return Tmux()


Cursor = collections.namedtuple("Cursor", "x y")
Cell = collections.namedtuple("Cell", "data")


class PaneScreen:
    """A pane's screen as capture-pane gives it, read as a pyte screen is:
    its rows, its cursor, and its cells (a wide character's second one
    empty, a character that takes no column on the cell before)."""

    reflows = True

    def __init__(self, rows, x, y, columns):
        self.display = rows
        self.cursor = Cursor(x, y)
        self.lines, self.columns = len(rows), columns
        self.buffer = []
        for row in rows:
            cells = []
            for char in row:
                width = wcwidth.wcwidth(char)
                if width == 0 and cells:
                    cells[-1] = Cell(cells[-1].data + char)
                else:
                    cells += [Cell(char)] + [Cell("")] * (width - 1)
            self.buffer.append(cells + [Cell(" ")] * (columns - len(cells)))


# Run in a pane by bash, with the socket, the session's name and the pieces:
# feeds the pane each piece in turn, a file of bytes as a terminal gets them
# or a width the window is then made ("w" and the number), each width once
# all before it is drawn (the pane's answer to where its cursor is comes
# after it), and says when all is drawn.
FEEDER = r"""
socket=$1 name=$2
shift 2
stty raw -echo
drawn() { printf '\033[6n'; IFS= read -r -s -d R _; }
for piece in "$@"; do
  case $piece in
    w*) drawn; tmux -S "$socket" resize-window -t "$name" -x "${piece#w}" ;;
    *) cat "$piece" ;;
  esac
done
drawn
tmux -S "$socket" wait-for -S "$name"
exec sleep 3600
"""


def tmux_rendered(pieces, rows):
    """What tmux shows of `pieces` (as rendered() takes them), `rows` high."""
    server = tmux()
    with tempfile.TemporaryDirectory() as folder:
        # The bytes between two widths go in one file, for one cat.
        arguments, run = [], b""

        def file_of_the_run():
            path = os.path.join(folder, str(len(arguments)))
            with open(path, "wb") as f:
                f.write(run)
            arguments.append(path)
        for piece in pieces:
            if isinstance(piece, int):
                file_of_the_run()
                arguments.append(f"w{piece}")
                run = b""
            else:
                run += piece
        file_of_the_run()
        name = server.new_session(rows, " ".join(map(shlex.quote, [
            "bash", "-c", FEEDER, "feeder", server.socket, "@NAME@", *arguments])))
        server("wait-for", name)
        screen = server.screen(name)
        server("kill-session", "-t", name)
    return screen
