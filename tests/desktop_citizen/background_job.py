"""A shell's job control in small: runs a command as a background job of a
terminal, as `command &` in an interactive shell does.

    background_job.py TERMINAL COMMAND [ARGUMENT...]

Takes a session of its own whose controlling terminal is TERMINAL (a
pseudo-terminal's other end), with the terminal's `tostop` set (background
jobs that write to it are stopped), and starts COMMAND in a process group of
its own, standard output on the terminal, while this process's group keeps
the terminal's foreground. Writes the job's process id on its standard
output, then "stopped" each time the job is stopped, and ends with the job,
with its exit status. SIGUSR1 brings the job to the foreground (`fg`);
SIGTERM ends it."""

import fcntl
import os
import signal
import sys
import termios


def main():
    terminal_path, command = sys.argv[1], sys.argv[2:]
    os.setsid()
    terminal = os.open(terminal_path, os.O_RDWR)
    fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
    modes = termios.tcgetattr(terminal)
    modes[3] |= termios.TOSTOP
    termios.tcsetattr(terminal, termios.TCSANOW, modes)
    job = os.fork()
    if job == 0:
        os.setpgid(0, 0)
        os.dup2(terminal, 1)
        os.close(terminal)
        os.execv(command[0], command)
    os.setpgid(job, job)
    print(job, flush=True)

    def to_foreground(signum, frame):
        os.tcsetpgrp(terminal, job)

    def end(signum, frame):
        os.killpg(job, signal.SIGTERM)
        os.killpg(job, signal.SIGCONT)

    signal.signal(signal.SIGUSR1, to_foreground)
    signal.signal(signal.SIGTERM, end)
    while True:
        _, status = os.waitpid(job, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            print("stopped", flush=True)
        else:
            sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


if __name__ == "__main__":
    main()
