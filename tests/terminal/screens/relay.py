"""Run by a terminal emulator as its only program: passes what the terminal
sends (its answers) to the test over a Unix socket, and what the test sends
to the terminal, byte for byte, its own terminal raw both ways so that no
byte is changed. It first says which terminal it runs on, so that the test
can read the window's size there.

Usage: relay.py SOCKET"""
import os
import select
import socket
import sys
import tty


def main():
    link = socket.socket(socket.AF_UNIX)
    link.connect(sys.argv[1])
    link.sendall(os.ttyname(0).encode() + b"\n")
    tty.setraw(0)
    while True:
        readable, _, _ = select.select([0, link], [], [])
        if 0 in readable:
            data = os.read(0, 1 << 16)
            if not data:
                return
            link.sendall(data)
        if link in readable:
            data = link.recv(1 << 16)
            if not data:
                return
            while data:
                data = data[os.write(1, data):]


if __name__ == "__main__":
    main()
