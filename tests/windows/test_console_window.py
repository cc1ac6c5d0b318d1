"""The real .exe files in a Wine console window on an Xvfb display of their
own: mouse actions and a window resize, driven with xdotool, become mouse and
buffer-size records.

    test_console_window.py --tamsel PATH --nomouse PATH --runner WINE
                           --wineserver WINESERVER --prefix DIR [unittest options]

The test has a Wine prefix of its own (DIR, created once and kept), because
its Wine programs need the display from the start and the shared prefix's
server runs without one. Every process it starts, the prefix's server
included, is ended before it returns.

Wine's console window reports key, mouse-move, left and middle button and
double-click records, and a buffer-size record when the window grows. It
sends no wheel records (the wheel scrolls the window) and keeps the right
button for its own menu, so neither is tried here.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

EXES = {}
ARGS = None

START_TIMEOUT = 120.0
ACTION_TIMEOUT = 20.0

OLD_MODE = re.compile(r"^Old Mode 0x[0-9a-f]{8}$")
BUFFER_SIZE = re.compile(r"^Console screen buffer is [1-9][0-9]* columns by [1-9][0-9]* rows\.$")
KEY_PAIR = ["Key event: key pressed", "Key event: key released"]
MOUSE_MOVED = "Mouse event: mouse moved"


def run_quiet(argv, env, timeout=30):
    return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout)


def end_group(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        pass


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class ConsoleWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.started = []
        tools = {name: shutil.which(name) for name in ("Xvfb", "xdotool", "openbox")}
        missing = [name for name, path in tools.items() if path is None]
        if missing:
            raise unittest.SkipTest("not installed: " + ", ".join(missing))
        cls.xdotool_path = tools["xdotool"]

        # Xvfb picks a free display and writes its number to the pipe.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen([tools["Xvfb"], "-displayfd", str(write_end), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp"],
                                pass_fds=[write_end], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        cls.started.append(xvfb)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            number = reader.readline().strip()
        if not number:
            cls.tearDownClass()
            raise AssertionError("Xvfb did not start")

        env = dict(os.environ)
        env.update({"DISPLAY": ":" + number.decode(), "WINEPREFIX": os.path.abspath(ARGS.prefix),
                    "WINEARCH": "win32", "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8"})
        env.pop("WAYLAND_DISPLAY", None)
        cls.env = env

        # A window manager, for xdotool to activate and resize windows.
        cls.started.append(subprocess.Popen([tools["openbox"]], env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, start_new_session=True))
        try:
            ready = os.path.join(ARGS.prefix, ".tamsel-prefix-ready")
            if not os.path.exists(ready):
                shutil.rmtree(ARGS.prefix, ignore_errors=True)
                os.makedirs(ARGS.prefix)
                boot = run_quiet(ARGS.runner + ["wineboot", "-i"], env, timeout=300)
                if boot.returncode != 0:
                    raise AssertionError("wineboot failed:\n" + boot.stdout.decode(errors="replace"))
                run_quiet([ARGS.wineserver, "-w"], env, timeout=120)
                open(ready, "w").close()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if hasattr(cls, "env"):
            subprocess.run([ARGS.wineserver, "-k"], env=cls.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        for proc in reversed(cls.started):
            end_group(proc)
        cls.started = []

    def xdotool(self, *args):
        return subprocess.run([self.xdotool_path] + list(args), env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30,
                              check=True).stdout.decode()

    def report_lines(self):
        try:
            with open(self.report, "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return []
        # Only lines that a line end has finished.
        return text.replace("\r\n", "\n").split("\n")[:-1]

    def wait_for(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            lines = self.report_lines()
            if condition(lines):
                return lines
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError("%s did not come; the report so far:\n%s"
                                     % (what, "\n".join(lines)))
            time.sleep(0.1)

    def console_windows(self):
        found = subprocess.run([self.xdotool_path, "search", "--onlyvisible", "--name", "cmd.exe"],
                               env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               timeout=30)
        return found.stdout.decode().split()

    def open_window(self, name):
        workdir = tempfile.mkdtemp(prefix="tamsel-window-")
        self.addCleanup(shutil.rmtree, workdir, True)
        self.report = os.path.join(workdir, "report.txt")
        # cmd.exe sends the report to a file; standard input stays the console.
        line = '%s > %s' % (windows_path(EXES[name]), windows_path(self.report))
        earlier = set(self.console_windows())
        self.proc = subprocess.Popen(ARGS.runner + ["wineconsole", "cmd", "/c", line],
                                     env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        # Last in, first out: the whole prefix is stopped after the group, as
        # the console host may outlive the program that opened its window.
        self.addCleanup(run_quiet, [ARGS.wineserver, "-k"], self.env)
        self.addCleanup(end_group, self.proc)
        lines = self.wait_for(lambda lines: len(lines) >= 1, START_TIMEOUT, "the Old Mode line")
        self.assertRegex(lines[0], OLD_MODE)
        deadline = time.monotonic() + ACTION_TIMEOUT
        while True:
            new_windows = [w for w in self.console_windows() if w not in earlier]
            if new_windows:
                window = new_windows[0]
                break
            if time.monotonic() > deadline:
                raise AssertionError("no console window")
            time.sleep(0.1)
        self.window = window
        self.xdotool("windowactivate", "--sync", window)
        self.xdotool("mousemove", "--window", window, "100", "100")

    def act(self, *action):
        """Does the xdotool action, then types x as a marker, and returns the
        report lines that came between, the marker's own excluded."""
        start = len(self.report_lines())
        if action:
            self.xdotool(*action)
        self.xdotool("key", "x")
        lines = self.wait_for(lambda lines: len(lines) >= start + 2 and lines[-2:] == KEY_PAIR,
                              ACTION_TIMEOUT, "the marker key after %s" % (action,))
        return lines[start:-2]

    def without_moves(self, lines):
        # The pointer crossing cells while a window moves or grows also
        # reports moves; they are checked on their own.
        return [line for line in lines if line != MOUSE_MOVED]

    def resize_reports(self):
        geometry = self.xdotool("getwindowgeometry", self.window)
        width, height = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        return self.without_moves(self.act("windowsize", self.window,
                                           str(width + 160), str(height + 80)))

    def test_tamsel_reports_keys_mouse_and_buffer_size(self):
        self.open_window("tamsel")
        cases = [
            ("a key", ("key", "a"), KEY_PAIR),
            ("the left button", ("click", "1"),
             ["Mouse event: left button down", "Mouse event: button up"]),
            ("the middle button", ("click", "2"),
             ["Mouse event: middle button down", "Mouse event: button up"]),
            ("a double click", ("click", "--repeat", "2", "--delay", "60", "1"),
             ["Mouse event: left button down", "Mouse event: button up",
              "Mouse event: left button double click", "Mouse event: button up"]),
        ]
        for what, action, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.without_moves(self.act(*action)), expected)
        with self.subTest("a move"):
            moved = self.act("mousemove", "--window", self.window, "220", "160")
            self.assertIn(MOUSE_MOVED, moved)
            self.assertEqual(set(moved), {MOUSE_MOVED})
        with self.subTest("a larger window"):
            lines = self.resize_reports()
            self.assertEqual(len(lines), 2, lines)
            self.assertEqual(lines[0], "Resize event")
            self.assertRegex(lines[1], BUFFER_SIZE)

    def test_tamsel_nomouse_reports_keys_and_buffer_size_only(self):
        self.open_window("tamsel_nomouse")
        actions = [("a move", ("mousemove", "--window", self.window, "220", "160")),
                   ("the left button", ("click", "1")),
                   ("the middle button", ("click", "2")),
                   ("a double click", ("click", "--repeat", "2", "--delay", "60", "1"))]
        for what, action in actions:
            with self.subTest(what):
                self.assertEqual(self.act(*action), [])
        with self.subTest("a key"):
            self.assertEqual(self.act("key", "a"), KEY_PAIR)
        with self.subTest("a larger window"):
            lines = self.resize_reports()
            self.assertEqual(len(lines), 2, lines)
            self.assertEqual(lines[0], "Resize event")
            self.assertRegex(lines[1], BUFFER_SIZE)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamsel", required=True)
    parser.add_argument("--nomouse", required=True)
    parser.add_argument("--runner", action="append", required=True)
    parser.add_argument("--wineserver", required=True)
    parser.add_argument("--prefix", required=True)
    ARGS, rest = parser.parse_known_args()
    EXES["tamsel"] = ARGS.tamsel
    EXES["tamsel_nomouse"] = ARGS.nomouse
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
