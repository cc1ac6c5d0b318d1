"""The run under a real shell with job control: stopped, put in the
background and brought back, it is in its own mode again each time it has
the terminal, and the shell gets the terminal as it left it.

    python3 test_job_control.py --tamsel PATH --nomouse PATH
"""

import os
import re
import shutil
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import PtySession, tracking_left_on  # noqa: E402
from unittest_main import main, program  # noqa: E402

PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"
PROMPT = b"PROMPT$ "
FOCUS_ON = b"\x1b[?1004h"
# What the shell says of a stopped job (with set -b: as it stops).
JOB_STOPPED = b"Stopped"


def reports_left_on(output):
    """The run's reports left on; the shell's line editor keeps its own
    bracketed paste (2004) on while it reads a line."""
    return [mode for mode in tracking_left_on(output) if mode != 2004]


def process_state(pid):
    """The state letter of /proc/PID/stat: R, S, T (stopped) and so on."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def child_of(pid):
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                return int(entry)
    return None


class Shell:
    """An interactive bash on a pseudo-terminal, with job control."""

    def __init__(self, test):
        bash = shutil.which("bash")
        if bash is None:
            raise unittest.SkipTest("no bash")
        self.session = PtySession([bash, "--norc", "--noprofile", "-i"],
                                  env={"PS1": PROMPT.decode(), "HISTFILE": "/dev/null"})
        test.addCleanup(self.session.close)
        # The first prompt may already be in what was read while the shell
        # started.
        self.wait_prompt(0)
        # Job changes are reported as they happen, not at the next prompt.
        self.run_command(b"set -b")

    def prompts(self):
        return self.session.output.count(PROMPT)

    def wait_prompt(self, seen):
        """Until a prompt comes after the seen ones."""
        self.session.pump_until(lambda: self.prompts() > seen, what="the prompt")

    def run_command(self, line):
        seen = self.prompts()
        self.session.send(line + b"\r")
        self.wait_prompt(seen)



class JobControlTest(unittest.TestCase):
    def key(self, shell, run_lines):
        before = len(run_lines())
        shell.session.send(b"k")
        self.assertEqual(shell.session.wait_lines(before + 2, source=run_lines)[before:],
                         [PRESSED, RELEASED])

    def test_stop_bg_fg_and_continue_from_elsewhere(self):
        for name in ("tamsel", "tamsel_nomouse"):
            with self.subTest(program=name):
                shell = Shell(self)
                session = shell.session
                session.send(program(name).encode() + b"\r")
                session.pump_until(lambda: FOCUS_ON in session.output, what="the run's mode")
                tamsel = child_of(session.pid)
                start = len(session.lines())

                def run_lines():
                    return session.lines()[start:]

                self.key(shell, run_lines)
                raw = session.termios_now()

                # Each way back to the foreground: bg then fg, and a
                # continue from another shell then fg.
                for resume in ("bg", "kill -CONT"):
                    turned_on = session.output.count(FOCUS_ON)
                    prompts = shell.prompts()
                    os.kill(tamsel, signal.SIGTSTP)
                    shell.wait_prompt(prompts)
                    stops = session.output.count(JOB_STOPPED)
                    self.assertEqual(reports_left_on(session.output), [])
                    if resume == "bg":
                        session.send(b"bg\r")
                    else:
                        os.kill(tamsel, signal.SIGCONT)
                    # Continued in the background, it stops again as soon as
                    # it tries to take the terminal; fg is typed once the
                    # shell has seen that stop, as a person would.
                    session.pump_until(lambda: session.output.count(JOB_STOPPED) > stops,
                                       what="the stop on taking the terminal from the background")
                    self.assertEqual(process_state(tamsel), "T")
                    self.assertEqual(reports_left_on(session.output), [])
                    session.send(b"fg\r")
                    session.pump_until(lambda: session.output.count(FOCUS_ON) > turned_on,
                                       what="the reports turned on again")
                    self.assertEqual(session.termios_now(), raw)
                    self.key(shell, run_lines)

                # Keys until the 101 reads are done; the shell then has the
                # terminal back, cooked, with the reports off.
                prompts = shell.prompts()
                while child_of(session.pid) == tamsel:
                    before = len(run_lines())
                    session.send(b"k")
                    session.pump_until(lambda: len(run_lines()) >= before + 2 or
                                       child_of(session.pid) != tamsel, what="a key's lines")
                shell.wait_prompt(prompts)
                self.assertEqual(run_lines()[-4:], [PRESSED, RELEASED] * 2)
                session.send(b"echo status=$?\r")
                # The command line echoed, then what it printed.
                session.pump_until(lambda: re.search(rb"\rstatus=\d+\r\n", session.output),
                                   what="the status")
                self.assertIn(b"\rstatus=0\r\n", session.output)
                self.assertEqual(reports_left_on(session.output), [])


if __name__ == "__main__":
    main()
