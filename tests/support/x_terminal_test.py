"""The frame of a test that runs a terminal emulator on an X display of its
own: a scratch folder for the files the window's script writes, Xvfb and a
window manager, xdotool, and the ending of everything started. Standard
library only.

    class KittyTest(XTerminalTest):
        prefix = "tamsel-kitty-"
        unset = ("WINDOWID", "KITTY_WINDOW_ID")
"""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from script_files import read_written, whole_lines
from x_display import end_group, start_window_manager, start_xvfb

TIMEOUT = 20.0


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def process_tree(pid):
    """The processes below pid, each as (pid, start time): a start time
    tells a process from a later one that got its number."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(int(entry))
            if fields is not None:
                parents[int(entry)] = (int(fields[1]), fields[19])
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        children = [(p, started) for p, (pp, started) in parents.items() if pp == parent]
        found += children
        todo += [p for p, _ in children]
    return found


class XTerminalTest(unittest.TestCase):
    prefix = "tamsel-x-"      # of the scratch folder's name
    unset = ("WINDOWID",)     # variables of the test's own terminal, not the one it starts

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.prefix)
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.processes = []
        self.addCleanup(self.end_processes)
        self.env = dict(os.environ)
        for name in self.unset:
            self.env.pop(name, None)
        self.env["DISPLAY"] = start_xvfb(self.processes, TIMEOUT)
        start_window_manager(self.processes, self.env, TIMEOUT)

    def start(self, argv, **kwargs):
        """Starts a program on the display, in a process group of its own
        that the test ends."""
        process = subprocess.Popen(argv, env=self.env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def end_processes(self):
        # A terminal's shell runs in a session of its own and ends when the
        # terminal closes; what left the group on its own (a server that
        # forked into the background) is ended by its number.
        for process in reversed(self.processes):
            below = process_tree(process.pid) if process.poll() is None else []
            end_group(process)
            for pid, started in below:
                fields = _stat_fields(pid)
                if fields is not None and fields[19] == started:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        """A file the window's script wrote, once whole; else None."""
        return read_written(self.path(name))

    def report(self):
        """The report's lines so far."""
        return whole_lines(self.path("report"))

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                       timeout=TIMEOUT, stdout=subprocess.DEVNULL)
