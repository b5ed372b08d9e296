"""A shell with job control, as far as Ctrl-Z and fg need one."""



# A shell with job control, as far as a stop needs one: it starts the
# program in a process group of its own in the terminal's foreground (a
# group the parent cannot set once the job has started the program, so it
# is set on both sides), and
# when the program stops, notes the terminal's line mode and echo as the
# program left them (in the file it is given), takes the terminal back in
# its own modes, says so, reads a line ("fg"), names the job, gives it the
# terminal and continues it, in that order, as a shell does: a job
# continued in the background would be stopped again by its first change
# of the terminal's modes.
JOB_SHELL = r"""
import ctypes, os, signal, sys, termios
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
modes = termios.tcgetattr(0)
noted = open(sys.argv[1], "w")
job = os.fork()
if job == 0:
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpgrp())
    os.execv(sys.argv[2], sys.argv[2:])
# As a shell does, both sides put the job in its group: the first wins, and
# once the job has started the program, it is the job's own doing.
try:
    os.setpgid(job, job)
except PermissionError:
    pass
while True:
    _, status = os.waitpid(job, os.WUNTRACED)
    if not os.WIFSTOPPED(status):
        break
    os.tcsetpgrp(0, os.getpgrp())
    flags = termios.tcgetattr(0)[3]
    noted.write(f"{bool(flags & termios.ICANON)} {bool(flags & termios.ECHO)}\n")
    noted.flush()
    termios.tcsetattr(0, termios.TCSADRAIN, modes)
    os.write(1, b"\n[1]+  Stopped\n$ ")
    sys.stdin.readline()
    os.write(1, b"student_register\n")
    os.tcsetpgrp(0, job)
    os.killpg(job, signal.SIGCONT)
sys.exit(os.waitstatus_to_exitcode(status))
"""
STOPPED, FG = b"\r\n[1]+  Stopped\r\n$ ", b"fg\r\nstudent_register\r\n"
