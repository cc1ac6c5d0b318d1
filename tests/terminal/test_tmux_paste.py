"""A big paste into tmux while tamsel runs in a real shell: tamsel takes its
101 reads from the front of it, and none of the rest may reach the shell,
whose command line afterwards is as clean as before the run.

    python3 test_tmux_paste.py --tamsel PATH --nomouse PATH
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import main, program, skip_file  # noqa: E402
from waiting import wait_until  # noqa: E402


def text_paste():
    """Over 100 KB of command lines; the last would create a file."""
    lines = ["echo ran-%05d >> ran.log" % i for i in range(4200)] + ["touch created"]
    return ("\n".join(lines) + "\n").encode()


def mouse_sweep():
    """About 230 KB of SGR motion reports, as a mouse swept over the window
    sends them."""
    reports = [b"\x1b[<35;%d;%dM" % (1 + i % 120, 1 + (i // 120) % 40) for i in range(19000)]
    return b"".join(reports)


class Tmux:
    def __init__(self, test, workdir):
        self.socket = os.path.join(workdir, "tmux.sock")
        self.workdir = workdir
        test.addCleanup(self.kill_server)
        env = dict(os.environ, TERM="xterm")
        env.pop("TMUX", None)
        shell = "exec env PS1='PROMPT$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
        subprocess.run(self.command("-f", "/dev/null", "new-session", "-d", "-x", "120", "-y", "40",
                                    "-c", workdir, shell),
                       env=env, check=True, stdin=subprocess.DEVNULL)
        wait_until(lambda: "PROMPT$" in self.capture(), what="the shell's prompt")

    def command(self, *args):
        return ["tmux", "-S", self.socket] + list(args)

    def run(self, *args):
        return subprocess.run(self.command(*args), check=True, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, text=True).stdout

    def capture(self):
        return self.run("capture-pane", "-p")

    def current_command(self):
        return self.run("display-message", "-p", "#{pane_current_command}").strip()

    def type_line(self, line):
        self.run("send-keys", "-l", line)
        self.run("send-keys", "Enter")

    def paste(self, data):
        path = os.path.join(self.workdir, "paste")
        with open(path, "wb") as f:
            f.write(data)
        self.run("load-buffer", path)
        self.run("paste-buffer", "-d")

    def kill_server(self):
        subprocess.run(self.command("kill-server"), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class TmuxPasteTest(unittest.TestCase):
    def run_with_paste(self, name, data):
        workdir = tempfile.mkdtemp(prefix="tamsel-tmux-")
        self.addCleanup(shutil.rmtree, workdir, True)
        tmux = Tmux(self, workdir)
        report = os.path.join(workdir, "report.txt")
        tmux.type_line("%s > report.txt; echo status=$? > status" % os.path.abspath(program(name)))

        def started():
            return (tmux.current_command() == os.path.basename(program(name)) and
                    os.path.exists(report) and os.path.getsize(report) > 0)
        wait_until(started, what="the run")
        tmux.paste(data)
        status = os.path.join(workdir, "status")

        def status_written():
            # The shell makes the file before echo writes to it.
            if not os.path.exists(status):
                return False
            with open(status) as f:
                return f.read().endswith("\n")
        wait_until(status_written, timeout=60, what="the run to end")
        with open(status) as f:
            self.assertEqual(f.read(), "status=0\n")
        with open(report) as f:
            self.assertTrue(f.readline().startswith("Old Mode 0x"))

        # The shell's next command line holds only what is typed now.
        wait_until(lambda: tmux.current_command() == "bash", what="the shell")
        tmux.type_line("echo clean > marker")
        marker = os.path.join(workdir, "marker")
        wait_until(lambda: os.path.exists(marker) and open(marker).read().endswith("\n"), what="the marker")
        time.sleep(0.5)  # anything the shell was still given would run by now
        with open(marker) as f:
            self.assertEqual(f.read(), "clean\n")
        self.assertFalse(os.path.exists(os.path.join(workdir, "ran.log")), "the shell ran pasted lines")
        self.assertFalse(os.path.exists(os.path.join(workdir, "created")), "the shell ran the last line")
        self.assertNotIn("[<35;", tmux.capture())

    def test_text_paste_does_not_reach_the_shell(self):
        for name in ("tamsel", "tamsel_nomouse"):
            with self.subTest(program=name):
                self.run_with_paste(name, text_paste())

    def test_mouse_sweep_does_not_reach_the_shell(self):
        self.run_with_paste("tamsel", mouse_sweep())


if __name__ == "__main__":
    if shutil.which("tmux") is None or shutil.which("bash") is None:
        skip_file("tmux or bash not installed")
    main()
