#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal as a job-control shell would, follows a script of steps
(keys, signals, resizes, pauses) and checks that the terminal is left as it was found.

    pty_run.py [options] -- PROGRAM [ARGS...]

Steps (--step, in order):
  expect:TEXT     wait until TEXT (Python escapes allowed) comes out on the terminal, after what
                  the previous expect matched
  absent:TEXT     check TEXT has not come out since what the previous expect matched
  key:TEXT        type TEXT
  sleep:SECONDS   pause; SECONDS may be a range A-B, drawn from the seeded random source
  hold:SECONDS    pause without reading what the program writes, as a terminal whose output is
                  stopped (Ctrl-S) or whose far end has gone quiet: once its buffer is full, the
                  program's writes wait
  gone-within:SECONDS  without reading what the program writes, wait at most SECONDS for it to
                  end: it must not hang on a terminal that takes nothing
  signal:NAME     send the signal (TERM, HUP, INT, TSTP, STOP, CONT, WINCH...) to the program
  resize:COLSxROWS  give the terminal a new size (the program gets SIGWINCH)
  stopped         wait until the program is stopped
  handed-back     check the terminal's settings equal the original ones now (while stopped)
  threads:N       check the program runs N threads
  exit            wait for the program to end

After the program ends: its end must match --expect (exit:N, signal:NAME or any; several joined
with | for either), the terminal's
settings (stty -g) must equal those before it started, and what it wrote must leave the terminal
on its main screen with the cursor shown, the colours reset and no image open (unless
--unrestored-ok: the terminal took nothing more once the signal came). Exit status 0 when
all holds; 1 with a message otherwise. Everything the program wrote goes to --log if given.
"""

import argparse
import codecs
import errno
import fcntl
import os
import random
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def stty_g(path):
    with open(path, "rb", buffering=0) as tty:
        return subprocess.run(["stty", "-g"], stdin=tty, capture_output=True, text=True,
                              check=True).stdout.strip()


def set_size(fd, cols, rows):
    pixels = (min(cols * 8, 65535), min(rows * 16, 65535))
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, *pixels))


def proc_state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def proc_threads(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    return None


class Job:
    def __init__(self, argv, cols, rows, stdout_kind, stdin_kind, env):
        self.master, slave = os.openpty()
        self.slave_path = os.ttyname(slave)
        set_size(slave, cols, rows)
        self.original = stty_g(self.slave_path)
        self.output = bytearray()
        report_r, report_w = os.pipe()
        shell = os.fork()
        if shell == 0:
            self._shell(slave, argv, stdout_kind, stdin_kind, env, report_w)
        os.close(report_w)
        self.slave = slave  # held open, so the terminal and its settings outlive the program
        self.shell = shell
        self.pid = int(os.read(report_r, 32).decode())
        os.close(report_r)
        self.status = None
        # Steps start once the program runs: a signal must not hit this script's own child.
        me = os.path.realpath(sys.executable)
        for _ in range(400):
            try:
                if os.path.realpath(f"/proc/{self.pid}/exe") != me:
                    break
            except OSError:
                break
            time.sleep(0.005)

    def _shell(self, slave, argv, stdout_kind, stdin_kind, env, report_w):
        # A session of its own with the pseudo-terminal as its controlling terminal, and the
        # program as the foreground job in a process group of its own: Ctrl-Z and SIGTSTP stop
        # it as they would under a shell.
        try:
            os.close(self.master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            child = os.fork()
            if child == 0:
                os.setpgid(0, 0)
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                os.tcsetpgrp(slave, os.getpid())
                # As a shell starts a job: Python ignores SIGPIPE and SIGXFSZ for itself.
                for sig in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT):
                    signal.signal(sig, signal.SIG_DFL)
                os.dup2(slave, 0)
                if stdin_kind == "null":
                    fd = os.open("/dev/null", os.O_RDONLY)
                    os.dup2(fd, 0)
                os.dup2(slave, 1)
                os.dup2(slave, 2)
                if stdout_kind == "full":
                    fd = os.open("/dev/full", os.O_WRONLY)
                    os.dup2(fd, 1)
                elif stdout_kind == "closed-pipe":
                    r, w = os.pipe()
                    os.close(r)
                    os.dup2(w, 1)
                elif stdout_kind.startswith("file:"):
                    fd = os.open(stdout_kind[5:], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                    os.dup2(fd, 1)
                if stdin_kind == "closed":
                    os.close(0)
                if stdout_kind == "closed":
                    os.close(1)
                os.closerange(3, 256)
                os.execvpe(argv[0], argv, env)
            try:
                os.setpgid(child, child)
            except OSError:
                pass  # the child did it first
            # Job control as a shell does it: SIGUSR1 puts the program in the background (the
            # shell's own group takes the terminal), SIGUSR2 brings it back to the foreground.
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            signal.signal(signal.SIGUSR1, lambda *_: os.tcsetpgrp(slave, os.getpgrp()))
            signal.signal(signal.SIGUSR2, lambda *_: os.tcsetpgrp(slave, child))
            os.write(report_w, str(child).encode())
            os.close(report_w)
            while True:
                _, status = os.waitpid(child, 0)
                if os.WIFEXITED(status):
                    os._exit(os.WEXITSTATUS(status))
                if os.WIFSIGNALED(status):
                    os._exit(128 + os.WTERMSIG(status))
        except BaseException as e:  # never return into the caller's code
            print(f"shell: {e}", file=sys.stderr)
            os._exit(127)

    def pump(self, seconds):
        """Reads what the program writes for up to seconds; returns False once it has ended and
        all it wrote has been read."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            ended = self.status is not None
            if left <= 0 and not ended:
                return True
            slice_s = 0.005 if self.answers_due else 0.05
            ready, _, _ = select.select([self.master], [], [], 0 if ended else min(left, slice_s))
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError as e:
                    if e.errno != errno.EIO:
                        raise
                    data = b""
                self.output += data
                if self.answer_da and b"\x1b[c" in self.output[self.answered_upto:]:
                    self.answered_upto = len(self.output)
                    due = time.monotonic()
                    for piece, delay in zip(self.answer_da, self.answer_delays):
                        due += delay
                        self.answers_due.append((due, piece))
                if data:
                    continue
            while self.answers_due and self.answers_due[0][0] <= time.monotonic():
                os.write(self.master, self.answers_due.pop(0)[1])
            if ended:
                return False
            pid, status = os.waitpid(self.shell, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)

    answer_da = []  # the pieces of the answer to the device-attributes question
    answer_delays = []  # before each piece, in seconds
    answers_due = []
    answered_upto = 0


def check_restored(job):
    out = bytes(job.output)
    screens = re.findall(rb"\x1b\[\?1049([hl])", out)
    if screens and screens[-1] != b"l":
        fail("the terminal was left on the alternate screen")
    cursor = re.findall(rb"\x1b\[\?25([hl])", out)
    if cursor and cursor[-1] != b"h":
        fail("the cursor was left hidden")
    last_colour = max(out.rfind(b"38;2;"), out.rfind(b"48;2;"))
    if last_colour >= 0 and out.find(b"\x1b[0m", last_colour) < 0:
        fail("the colours were not reset")
    last_image = out.rfind(b"\x1bP")
    if last_image >= 0 and out.find(b"\x1b\\", last_image) < 0:
        fail("an image was left open")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cols", type=int, default=100)
    parser.add_argument("--rows", type=int, default=32)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--stdout", default="tty")
    parser.add_argument("--stdin", default="tty")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--expect", default="exit:0")
    parser.add_argument("--answer-da", default="",
                        help="the answer to the device-attributes question; | cuts it in pieces")
    parser.add_argument("--answer-da-delays", default="",
                        help="seconds before each piece, comma-separated (0 when not given)")
    parser.add_argument("--log")
    parser.add_argument("--unrestored-ok", action="store_true")
    parser.add_argument("--step", action="append", default=[])
    parser.add_argument("argv", nargs="+")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    env = dict(os.environ)
    job = Job(args.argv, args.cols, args.rows, args.stdout, args.stdin, env)
    answer = codecs.escape_decode(args.answer_da.encode())[0]
    job.answer_da = [piece for piece in answer.split(b"|") if piece]
    delays = [float(d) for d in args.answer_da_delays.split(",") if d]
    job.answer_delays = delays + [0.0] * (len(job.answer_da) - len(delays))
    deadline = time.monotonic() + args.timeout

    def left():
        return deadline - time.monotonic()

    seen = 0
    try:
        for step in args.step:
            kind, _, value = step.partition(":")
            if kind == "expect":
                text = codecs.escape_decode(value.encode())[0]
                while (found := job.output.find(text, seen)) < 0:
                    if left() <= 0:
                        fail(f"hung: {value!r} did not come out in time")
                    if not job.pump(0.05) and job.output.find(text, seen) < 0:
                        fail(f"ended before {value!r} came out")
                seen = found + len(text)
            elif kind == "absent":
                job.pump(0)
                text = codecs.escape_decode(value.encode())[0]
                if job.output.find(text, seen) >= 0:
                    fail(f"{value!r} came out")
            elif kind == "key":
                os.write(job.master, codecs.escape_decode(value.encode())[0])
            elif kind == "sleep":
                a, _, b = value.partition("-")
                job.pump(rng.uniform(float(a), float(b)) if b else float(a))
            elif kind == "hold":
                time.sleep(float(value))
            elif kind == "gone-within":
                give_up = time.monotonic() + float(value)
                while proc_state(job.pid) not in ("Z", None):
                    if time.monotonic() > give_up:
                        fail(f"still running {value} s later: it waits for a terminal that reads nothing")
                    time.sleep(0.02)
            elif kind == "signal":
                try:
                    os.kill(job.pid, getattr(signal, "SIG" + value))
                except ProcessLookupError:
                    pass  # it ended already: a signal at the very end
            elif kind == "background":
                os.kill(job.shell, signal.SIGUSR1)
                job.pump(0.05)
            elif kind == "foreground":
                os.kill(job.shell, signal.SIGUSR2)
                job.pump(0.05)
            elif kind == "resize":
                cols, rows = (int(n) for n in value.split("x"))
                set_size(job.master, cols, rows)
            elif kind == "stopped":
                while proc_state(job.pid) not in ("T", None):
                    if left() <= 0:
                        fail("the program did not stop")
                    job.pump(0.02)
            elif kind == "handed-back":
                job.pump(0.1)
                now = stty_g(job.slave_path)
                if now != job.original:
                    fail(f"while stopped the terminal was not handed back: {now}")
                check_restored(job)
            elif kind == "threads":
                job.pump(0.05)
                count = proc_threads(job.pid)
                if count != int(value):
                    fail(f"{count} threads, expected {value}")
            elif kind == "exit":
                while job.pump(0.05):
                    if left() <= 0:
                        fail("hung: the program did not end in time")
            else:
                fail(f"unknown step {step}")
        while job.pump(0.05):
            if left() <= 0:
                fail("hung: the program did not end in time")
    finally:
        if job.status is None:
            try:
                os.killpg(job.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.kill(job.shell, signal.SIGKILL)
            os.waitpid(job.shell, 0)
        if args.log:
            with open(args.log, "wb") as f:
                f.write(job.output)

    status = job.status
    allowed = []
    for expected in args.expect.split("|"):
        kind, _, value = expected.partition(":")
        if kind == "any":
            allowed.append(status)
        elif kind == "exit":
            allowed.append(int(value))
        elif kind == "signal":
            allowed.append(128 + getattr(signal, "SIG" + value))
    if status not in allowed:
        fail(f"ended with status {status}, expected {args.expect}")
    after = stty_g(job.slave_path)
    if after != job.original:
        fail(f"terminal settings not restored:\n  before {job.original}\n  after  {after}")
    if not args.unrestored_ok:
        check_restored(job)


if __name__ == "__main__":
    main()
