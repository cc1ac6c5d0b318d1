"""The real .exe files in a Wine console window on an Xvfb display of their
own: keys, mouse actions and a window resize, driven with xdotool, become
report lines, and every way a run ends leaves the console's input mode as it
was found. Each program also runs once in each of the other two views
(--detail, --json): there every record's line is the default view's, and its
fields are those of the console's own record (the key's virtual key, scan
code and character, the cell clicked as the window's size in pixels and cells
gives it, the new buffer size).

    test_console_window.py --tamsel PATH --nomouse PATH --probe PATH --runner WINE
                           --wineserver WINESERVER --prefix DIR [unittest options]

Each program runs under the probe (mode_probe.cpp), which logs the console's
mode before and after it. The test has a Wine prefix of its own (DIR, created
once and kept), because its Wine programs need the display from the start and
the shared prefix's server runs without one; Wine's settings are those of
every test (tests/support/wine.env). Every process it starts, the prefix's
server included, is ended before it returns.

Where Wine's console window differs from the Windows console, and what the
test does about it:
- A plain right click opens the window's menu. The prefix moves the menu to
  Ctrl+right click (HKCU\\Console MenuMask), so a plain right click reaches the
  program. (With Ctrl or Shift held, Wine also puts bits for the third and
  fourth buttons into the record's button state.)
- The wheel scrolls the screen buffer while it is taller than the window; only
  when there is nothing to scroll does it give wheel records. The prefix makes
  the buffer as tall as the window (ScreenBufferSize = WindowSize).
- The horizontal wheel gives no record at all. The test asserts that, and has
  the probe queue a horizontal wheel record instead, which the program reads
  from Wine's console and reports.
- Ctrl+Break gives key records rather than a control event, and
  GenerateConsoleCtrlEvent refuses CTRL_BREAK_EVENT. Ctrl+C, sent by the probe
  as a control event, goes to the same handler, which restores the mode and
  returns FALSE; Wine's default handling then ends the program with status 0,
  where Windows gives 0xC000013A.
- A wheel record's position is not the pointer's cell (one or two rows
  below it and up to a column to its right here, beyond the buffer at its
  edge); positions are
  checked on button records.
- Closing the window ends every program on the console at once, with no
  control event, so no handler runs and no console is left to read a mode
  from. The test asserts exactly that.
"""

import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import ARGS, PROGRAMS, main, program  # noqa: E402
from waiting import Timeout, wait_until  # noqa: E402
from wine_console import (WINDOW_CELLS, console_windows, prepare_prefix, run_quiet,  # noqa: E402
                          wine_environment, windows_path)
from x_display import end_group, start_window_manager, start_xvfb  # noqa: E402

# Wine's programs are ended at once: the prefix's server is stopped right
# after, and nothing of theirs needs a clean exit.
WINE_GRACE = 0

START_TIMEOUT = 120.0
ACTION_TIMEOUT = 20.0
RUN_KEYS = 101  # a key typed alone is at least one read
POINTER_START = (100, 100)  # where a window's pointer is put, in pixels from its corner

OLD_MODE = re.compile(r"^Old Mode 0x[0-9a-f]{8}$")
BUFFER_SIZE = re.compile(r"^Console screen buffer is ([1-9][0-9]*) columns by ([1-9][0-9]*) rows\.$")
KEY_PRESSED = "Key event: key pressed"
KEY_RELEASED = "Key event: key released"
KEY_PAIR = [KEY_PRESSED, KEY_RELEASED]
MOUSE_MOVED = "Mouse event: mouse moved"
PROGRAM_MODES = {"tamsel": 0x18, "tamsel_nomouse": 0x08}

# What each action gives: (what, xdotool action, lines under tamsel, lines
# under tamsel_nomouse). Moves while an action runs are left out and checked
# on their own.
ACTIONS = [
    ("a key", ("key", "a"), KEY_PAIR, KEY_PAIR),
    ("the left button", ("click", "1"),
     ["Mouse event: left button down", "Mouse event: button up"], []),
    ("the middle button", ("click", "2"),
     ["Mouse event: middle button down", "Mouse event: button up"], []),
    ("the right button", ("click", "3"),
     ["Mouse event: right button down", "Mouse event: button up"], []),
    ("a double click", ("click", "--repeat", "2", "--delay", "60", "1"),
     ["Mouse event: left button down", "Mouse event: button up",
      "Mouse event: left button double click", "Mouse event: button up"], []),
    ("the wheel turned up", ("click", "4"), ["Mouse event: vertical mouse wheel"], []),
    ("the wheel turned down", ("click", "5"), ["Mouse event: vertical mouse wheel"], []),
    # Wine's console window sends nothing for the horizontal wheel; the
    # endings test has the probe queue such a record instead.
    ("the horizontal wheel turned left", ("click", "6"), [], []),
    ("the horizontal wheel turned right", ("click", "7"), [], []),
    # Wine: Ctrl+Break is the Ctrl key's records around the Break key's.
    ("Ctrl+Break", ("key", "ctrl+Break"), [KEY_PRESSED] * 2 + [KEY_RELEASED] * 2,
     [KEY_PRESSED] * 2 + [KEY_RELEASED] * 2),
]


# One line as the default view writes it (None for what only the other views
# write), with the record's fields as the view gives them and the text the
# view wrote.
Entry = collections.namedtuple("Entry", "line fields text")
VIEW_ARGUMENTS = {"default": [], "detail": ["--detail"], "json": ["--json"]}
# Lines of the detail view that the default view has no line for.
DETAIL_ONLY = ("Mode ", "Records: ", "Focus event: ", "Menu event: ")
DETAIL_FIELD = re.compile(r"(\w+)=(\S+)")
JSON_ONLY = ("end", "focus", "menu", "error")


def default_entries(lines):
    return [Entry(line, {}, line) for line in lines]


def detail_entries(lines):
    """Each line of the detail view: the default view's line before the two
    spaces, the fields after them (name=value, as text)."""
    entries = []
    for text in lines:
        if text.startswith(DETAIL_ONLY):
            entries.append(Entry(None, dict(DETAIL_FIELD.findall(text)), text))
            continue
        line, _, rest = text.partition("  ")
        entries.append(Entry(line, dict(DETAIL_FIELD.findall(rest)), text))
    return entries


def json_entries(lines):
    """Each line of the JSON view, parsed: a record's "line" is the default
    view's line or lines for it (each with the object), the start object
    stands for the Old Mode line."""
    entries = []
    for text in lines:
        try:
            obj = json.loads(text)
        except ValueError as error:
            raise AssertionError("not JSON: %r (%s)" % (text, error))
        if not isinstance(obj, dict) or "type" not in obj:
            raise AssertionError("not a typed object: %r" % text)
        if obj["type"] == "start":
            entries.append(Entry("Old Mode 0x%08x" % obj["old_mode"], obj, text))
        elif obj["type"] in JSON_ONLY or obj.get("line") is None:
            entries.append(Entry(None, obj, text))
        else:
            entries.extend(Entry(line, obj, text) for line in obj["line"].split("\n"))
    return entries


VIEW_ENTRIES = {"default": default_entries, "detail": detail_entries, "json": json_entries}

# The control-key state's Shift, Ctrl and Alt bits.
SHIFT_PRESSED = 0x0010
MODIFIER_BITS = 0x001f
DETAIL_HEX = ("vk", "scan", "state", "buttons", "flags")
DETAIL_NUMBERS = ("x", "y", "cols", "rows", "repeat", "read")

# Keys as Wine's console window gives them: (what, xdotool key, the presses
# in order as (virtual key, scan code, character, Shift, Ctrl and Alt bits),
# the virtual keys released). Here Shift's release comes first and Wine
# gives it the letter's character; the order of the releases and their
# characters are left open.
KEYS = [
    ("a", "a", [(0x41, 0x1e, ord("a"), 0)], [0x41]),
    ("Shift+a", "shift+a", [(0x10, 0x2a, 0, SHIFT_PRESSED), (0x41, 0x1e, ord("A"), SHIFT_PRESSED)],
     [0x10, 0x41]),
]

# The button state and event flags of each mouse line of ACTIONS; a wheel
# turn's button state is its delta, whose sign the xdotool button gives.
MOUSE_FACTS = {
    "Mouse event: left button down": (0x0001, 0x0000),
    "Mouse event: middle button down": (0x0004, 0x0000),
    "Mouse event: right button down": (0x0002, 0x0000),
    "Mouse event: left button double click": (0x0001, 0x0002),
    "Mouse event: button up": (0x0000, 0x0000),
}
WHEEL_LINE = "Mouse event: vertical mouse wheel"
WHEEL_SIGNS = {"4": 1, "5": -1}
MOUSE_WHEELED = 0x0004

# Cells clicked in each view, far apart so that no two make a double click.
CLICK_CELLS = [(2, 1), (41, 12), (77, 23), (60, 3)]

# What each kind of record starts with in the detail view, and its type in
# the JSON view.
DETAIL_KINDS = [("key", "Key event: "), ("mouse", "Mouse event: "), ("size", "Resize event"),
                ("focus", "Focus event: "), ("menu", "Menu event: ")]


def record_facts(view, entry):
    """A record's fields as numbers where they are numbers, by the JSON
    view's names; "down" for a key."""
    if view == "json":
        return dict(entry.fields)
    facts = {}
    for name, value in entry.fields.items():
        value = value.split("(")[0]  # the bits' names after the number
        if name == "char":
            facts[name] = int(value[len("U+"):], 16)
        elif name in DETAIL_HEX:
            facts[name] = int(value, 16)
        elif name in DETAIL_NUMBERS:
            facts[name] = int(value)
        else:
            facts[name] = value
    if entry.line in KEY_PAIR:
        facts["down"] = entry.line == KEY_PRESSED
    return facts


def signed_delta(buttons):
    delta = buttons >> 16
    return delta - 0x10000 if delta & 0x8000 else delta


def text_lines(path):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return []
    # Only lines that a line end has finished.
    return text.replace("\r\n", "\n").split("\n")[:-1]


def without_moves(lines):
    # The pointer crossing cells while a window moves or grows also reports
    # moves; they are checked on their own.
    return [line for line in lines if line != MOUSE_MOVED]


class ConsoleWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.started = []
        tools = {name: shutil.which(name) for name in ("Xvfb", "xdotool", "openbox", "xprop")}
        missing = [name for name, path in tools.items() if path is None]
        if missing:
            raise unittest.SkipTest("not installed: " + ", ".join(missing))
        cls.xdotool_path = tools["xdotool"]

        try:
            display = start_xvfb(cls.started, START_TIMEOUT)
            env = wine_environment(display, ARGS.prefix)
            cls.env = env
            # A window manager, for xdotool to activate and resize windows.
            start_window_manager(cls.started, env, START_TIMEOUT)
            prepare_prefix(ARGS.runner, ARGS.wineserver, ARGS.prefix, env)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if hasattr(cls, "env"):
            subprocess.run([ARGS.wineserver, "-k"], env=cls.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        for proc in reversed(cls.started):
            end_group(proc, WINE_GRACE)
        cls.started = []

    def xdotool(self, *args):
        return subprocess.run([self.xdotool_path] + list(args), env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30,
                              check=True).stdout.decode()

    def report_entries(self, every=False):
        """The report read in the window's view; only the entries that the
        default view has a line for, unless every."""
        entries = VIEW_ENTRIES[self.view](text_lines(self.report))
        return entries if every else [e for e in entries if e.line is not None]

    def report_lines(self):
        """The report as the default view would have written it."""
        return [e.line for e in self.report_entries()]

    def probe_log(self):
        return text_lines(self.log)

    def finished_probe_log(self):
        """The probe's log once its last line is in. The window can end
        first: a console control event also ends the shell that holds it,
        while the probe is still writing."""
        try:
            wait_until(lambda: any(l.startswith(("buffer ", "failed: ")) for l in self.probe_log()),
                       ACTION_TIMEOUT, "the probe's last line")
        except Timeout:
            pass  # the log as it is, then
        return self.probe_log()

    def wait_for(self, condition, timeout, what):
        """Reads the report until condition(lines) holds and returns the
        lines; fails after timeout, or at once once the window has ended."""
        lines = []

        def holds():
            lines[:] = self.report_lines()
            return condition(lines)
        wait_until(holds, timeout, what, give_up=lambda: self.proc.poll() is not None,
                   detail=lambda: "the report so far:\n%s\nthe probe's log:\n%s"
                   % ("\n".join(lines), "\n".join(self.probe_log())))
        return lines

    def wait_for_end(self):
        try:
            self.proc.wait(timeout=ACTION_TIMEOUT)
        except subprocess.TimeoutExpired:
            # Whether the window is still there, and whether it had the focus
            # that the window manager's keys act on, tell where an end was lost.
            focus = subprocess.run([self.xdotool_path, "getwindowfocus"], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=30).stdout.decode().strip()
            self.fail("the console window did not end; console windows %s, the focus on %s; the report:\n%s\n"
                      "the probe's log:\n%s" % (self.console_windows(), focus, "\n".join(self.report_lines()),
                                                "\n".join(self.probe_log())))

    def console_windows(self):
        return console_windows(self.xdotool_path, self.env)

    def open_window(self, name, probe_args=(), interactive=True, view="default"):
        """Starts the program under the probe in a new console window, in
        the view given, and waits for its first line. An interactive window
        is then found, activated, and has the pointer over it."""
        self.view = view
        workdir = tempfile.mkdtemp(prefix="tamsel-window-")
        self.addCleanup(shutil.rmtree, workdir, True)
        self.report = os.path.join(workdir, "report.txt")
        self.log = os.path.join(workdir, "probe.txt")
        # cmd.exe sends the report to a file; standard input stays the console.
        line = " ".join([windows_path(ARGS.probe), windows_path(self.log)] + list(probe_args)
                        + [windows_path(program(name))] + VIEW_ARGUMENTS[view]
                        + [">", windows_path(self.report)])
        earlier = set(self.console_windows())
        self.proc = subprocess.Popen(ARGS.runner + ["wineconsole", "cmd", "/c", line],
                                     env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        # Last in, first out: the whole prefix is stopped after the group, as
        # the console host may outlive the program that opened its window.
        self.addCleanup(run_quiet, [ARGS.wineserver, "-k"], self.env)
        self.addCleanup(end_group, self.proc, WINE_GRACE)
        lines = self.wait_for(lambda lines: len(lines) >= 1, START_TIMEOUT, "the Old Mode line")
        self.assertRegex(lines[0], OLD_MODE)
        if not interactive:
            return
        self.window = wait_until(lambda: [w for w in self.console_windows() if w not in earlier],
                                 ACTION_TIMEOUT, "a console window")[0]
        self.xdotool("windowactivate", "--sync", self.window)
        self.xdotool("mousemove", "--window", self.window, *map(str, POINTER_START))

    def act(self, *action, made=0):
        return [e.line for e in self.act_entries(*action, made=made)]

    def act_entries(self, *action, made=0):
        """Does the xdotool action, then types x as a marker, and returns the
        report lines that came between, the marker's own excluded. made: how
        many lines the action makes at least, moves aside; the marker is
        typed only once they are in. xdotool hands a key straight to the
        window, while a change of the window goes through the window manager
        first, so a marker typed at once can come before the change's
        records, or around them."""
        start = len(self.report_lines())
        if action:
            self.xdotool(*action)
        if made:
            self.wait_for(lambda lines: len(without_moves(lines[start:])) >= made, ACTION_TIMEOUT,
                          "the reports of %s" % (action,))
        self.xdotool("key", "x")
        lines = self.wait_for(lambda lines: len(lines) >= start + made + 2 and lines[-2:] == KEY_PAIR,
                              ACTION_TIMEOUT, "the marker key after %s" % (action,))
        # The report only grows: its first entries are those of the lines.
        return self.report_entries()[start:len(lines) - 2]

    def window_size(self):
        """The window's inside in pixels."""
        geometry = self.xdotool("getwindowgeometry", self.window)
        return tuple(map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups()))

    def resize_reports(self):
        return [e.line for e in self.resize_entries()]

    def resize_entries(self):
        width, height = self.window_size()
        return [e for e in self.act_entries("windowsize", self.window, str(width + 160), str(height + 80),
                                            made=2)
                if e.line != MOUSE_MOVED]

    def finish_run(self):
        """Types keys, each after the reports of the one before, until the
        program has made its last read; returns the probe's log."""
        for _ in range(RUN_KEYS):
            if self.proc.poll() is not None or any(l.startswith("exit status") for l in self.probe_log()):
                break
            start = len(self.report_lines())
            self.xdotool("key", "x")
            self.wait_for(lambda lines: len(lines) >= start + 2
                          or any(l.startswith("exit status") for l in self.probe_log()),
                          ACTION_TIMEOUT, "the reports of a key")
        self.wait_for_end()
        return self.finished_probe_log()

    def assert_mode_kept(self, log, exit_status):
        self.assertEqual(len(log), 4, log)
        before = log[0].replace("mode before ", "")
        self.assertEqual(log[1:3], ["exit status 0x%08x" % exit_status, "mode after " + before])

    def check_window(self, name):
        self.open_window(name)
        column = 2 if name == "tamsel" else 3
        for row in ACTIONS:
            with self.subTest(row[0]):
                self.assertEqual(without_moves(self.act(*row[1], made=len(row[column]))), row[column])
        with self.subTest("a move"):
            moved = self.act("mousemove", "--window", self.window, "220", "160")
            if name == "tamsel":
                self.assertIn(MOUSE_MOVED, moved)
                self.assertEqual(set(moved), {MOUSE_MOVED})
            else:
                self.assertEqual(moved, [])
        with self.subTest("a larger window"):
            lines = self.resize_reports()
            self.assertEqual(len(lines), 2, lines)
            self.assertEqual(lines[0], "Resize event")
            self.assertRegex(lines[1], BUFFER_SIZE)
        with self.subTest("a complete run"):
            log = self.finish_run()
            self.assert_mode_kept(log, 0)
            sizes = [BUFFER_SIZE.match(line) for line in self.report_lines()]
            columns, rows = [m.groups() for m in sizes if m][-1]
            # The last size reported is the size the console has.
            self.assertEqual(log[3], "buffer %sx%s" % (columns, rows))
            self.assertNotEqual(log[3], "buffer %dx%d" % WINDOW_CELLS)

    def check_view(self, name, view):
        """The detail or JSON view of a program in a window: each record's
        line is the default view's, its fields are what Wine's console
        gives, and the end counts what came."""
        self.open_window(name, view=view)
        width, height = self.window_size()
        self.assertEqual((width % WINDOW_CELLS[0], height % WINDOW_CELLS[1]), (0, 0), (width, height))
        cell = (width // WINDOW_CELLS[0], height // WINDOW_CELLS[1])
        mouse = name == "tamsel"
        column = 2 if mouse else 3

        def facts(entries):
            return [record_facts(view, e) for e in entries if e.line not in (None, MOUSE_MOVED)]

        def check_mouse(entries, at, wheel_sign=0):
            for entry in entries:
                if entry.line == MOUSE_MOVED:
                    continue
                got = record_facts(view, entry)
                self.assertEqual(got["via"], "console", entry.text)
                if entry.line == WHEEL_LINE:
                    # Wine's console window places a wheel turn off the
                    # pointer's cell: positions are checked on the buttons'
                    # records only.
                    self.assertEqual(got["flags"], MOUSE_WHEELED, entry.text)
                    self.assertGreater(signed_delta(got["buttons"]) * wheel_sign, 0, entry.text)
                else:
                    self.assertEqual((got["x"], got["y"]), at, entry.text)
                    self.assertEqual((got["buttons"], got["flags"]), MOUSE_FACTS[entry.line], entry.text)

        # The pointer is where open_window put it.
        at = (POINTER_START[0] // cell[0], POINTER_START[1] // cell[1])
        for row in ACTIONS:
            with self.subTest(row[0]):
                entries = [e for e in self.act_entries(*row[1], made=len(row[column]))
                           if e.line != MOUSE_MOVED]
                self.assertEqual([e.line for e in entries], row[column])
                if mouse and row[1][0] == "click":
                    check_mouse(entries, at, WHEEL_SIGNS.get(row[1][-1], 0))

        for what, key, presses, releases in KEYS:
            with self.subTest(key=what):
                entries = self.act_entries("key", key, made=2 * len(presses))
                self.assertEqual([e.line for e in entries],
                                 [KEY_PRESSED] * len(presses) + [KEY_RELEASED] * len(releases))
                got = facts(entries)
                self.assertEqual([(f["vk"], f["scan"], f["char"], f["state"] & MODIFIER_BITS)
                                  for f in got[:len(presses)]], presses, [e.text for e in entries])
                self.assertEqual(sorted(f["vk"] for f in got[len(presses):]), releases)
                self.assertEqual(got[-1]["state"] & MODIFIER_BITS, 0, entries[-1].text)
                self.assertEqual({(f["down"], f["repeat"], f["via"]) for f in got},
                                 {(True, 1, "console"), (False, 1, "console")})
                if view == "detail":
                    for (_, _, char, _), entry in zip(presses, entries):
                        shown = "'%c'" % char if char else "NUL"
                        self.assertIn(" char=U+%04X %s " % (char, shown), entry.text)

        for col, row in CLICK_CELLS:
            with self.subTest(cell=(col, row)):
                self.xdotool("mousemove", "--window", self.window, str(col * cell[0] + cell[0] // 2),
                             str(row * cell[1] + cell[1] // 2))
                entries = [e for e in self.act_entries("click", "1", made=2 if mouse else 0)
                           if e.line != MOUSE_MOVED]
                if mouse:
                    self.assertEqual([e.line for e in entries], ["Mouse event: left button down",
                                                                 "Mouse event: button up"])
                    check_mouse(entries, (col, row))
                else:
                    self.assertEqual(entries, [])

        with self.subTest("a larger window"):
            entries = self.resize_entries()
            self.assertEqual([e.line for e in entries[:1]], ["Resize event"])
            self.assertEqual(len(entries), 2, [e.text for e in entries])
            columns, rows = map(int, BUFFER_SIZE.match(entries[1].line).groups())
            got = record_facts(view, entries[0])
            self.assertEqual((got["cols"], got["rows"], got["via"]), (columns, rows, "console"))
            width, height = self.window_size()
            self.assertEqual((columns, rows), (width // cell[0], height // cell[1]))

        with self.subTest("a complete run"):
            log = self.finish_run()
            self.assert_mode_kept(log, 0)
            every = self.report_entries(every=True)
            if view == "detail":
                self.check_detail_frame(name, every)
            else:
                # Once each object, not once each line it stands for.
                self.check_json_frame(name, [json.loads(t) for t in text_lines(self.report)],
                                      int(log[0].split()[-1], 16))
            for entry in every:
                if not mouse:
                    self.assertFalse(entry.text.startswith("Mouse event") or '"type":"mouse"' in entry.text,
                                     entry.text)
                if entry.line is not None and not entry.line.startswith(("Old Mode", "Console screen")):
                    self.assertEqual(record_facts(view, entry)["via"], "console", entry.text)

    def check_detail_frame(self, name, every):
        texts = [e.text for e in every]
        self.assertRegex(texts[1], r"^Mode 0x%08x granted  console=console t=[0-9]+\.[0-9]{3}$"
                         % PROGRAM_MODES[name])
        counts = [(kind, sum(t.startswith(start) for t in texts)) for kind, start in DETAIL_KINDS
                  if kind != "mouse" or name == "tamsel"]
        self.assertRegex(texts[-1], "^" + re.escape("Records: " + ", ".join("%s %d" % c for c in counts))
                         + r"  t=[0-9]+\.[0-9]{3} read=%d$" % RUN_KEYS)

    def check_json_frame(self, name, objects, old_mode):
        self.assertEqual(objects[0], {"type": "start", "version": ARGS.version, "schema": 1,
                                      "old_mode": old_mode, "mode": PROGRAM_MODES[name],
                                      "terminal": {"kind": "console"}})
        kinds = [kind for kind, _ in DETAIL_KINDS if kind != "mouse" or name == "tamsel"]
        counts = {kind: sum(o.get("type") == kind for o in objects) for kind in kinds}
        self.assertEqual(objects[-1], {"type": "end", "records": counts})

    def test_detail_view_of_tamsel(self):
        self.check_view("tamsel", "detail")

    def test_json_view_of_tamsel(self):
        self.check_view("tamsel", "json")

    def test_detail_view_of_tamsel_nomouse(self):
        self.check_view("tamsel_nomouse", "detail")

    def test_json_view_of_tamsel_nomouse(self):
        self.check_view("tamsel_nomouse", "json")

    def test_tamsel_reports_keys_mouse_and_buffer_size(self):
        self.check_window("tamsel")

    def test_tamsel_nomouse_reports_keys_and_buffer_size_only(self):
        self.check_window("tamsel_nomouse")

    def test_endings_leave_the_mode_found(self):
        endings = [
            # A record type the monitor does not accept ends the run; a
            # horizontal wheel record queued before it is read first.
            ("a record of an unknown type", ["queue=hwheel,unknown"], 1,
             {"tamsel": ["Mouse event: horizontal mouse wheel", "Unknown event type"],
              "tamsel_nomouse": ["Unknown event type"]}),
            # Ctrl+C stands in for Ctrl+Break, which Wine does not send: the
            # handler is the same. Wine's default handling exits with 0.
            ("a console control event", ["ctrl=c"], 0, {"tamsel": [], "tamsel_nomouse": []}),
        ]
        for name in PROGRAMS:
            for what, probe_args, status, reports in endings:
                with self.subTest(exe=name, ending=what):
                    self.open_window(name, probe_args, interactive=False)
                    self.wait_for_end()
                    self.assertEqual(without_moves(self.report_lines()[1:]), reports[name])
                    self.assert_mode_kept(self.finished_probe_log(), status)

    def test_wine_sends_no_ctrl_break(self):
        # Refused, the probe ends the program itself; the mode the program
        # set is still there, which also shows that the probe reads the
        # console's mode as it is.
        for name in PROGRAMS:
            with self.subTest(exe=name):
                self.open_window(name, ["ctrl=break"], interactive=False)
                self.wait_for_end()
                log = self.finished_probe_log()
                self.assertEqual(log[1:4], ["refused: GenerateConsoleCtrlEvent", "exit status 0x00000002",
                                            "mode after 0x%08x" % PROGRAM_MODES[name]], log)

    def test_closing_the_window_ends_every_program_at_once(self):
        # No CTRL_CLOSE_EVENT: the probe's handler never logs, and nothing is
        # left on the console. The program's mode cannot be checked here.
        self.open_window("tamsel")
        self.xdotool("key", "alt+F4")
        self.wait_for_end()
        self.assertEqual(len(self.probe_log()), 1, self.probe_log())
        self.assertTrue(self.probe_log()[0].startswith("mode before "))


if __name__ == "__main__":
    main("probe", "wineserver", "prefix", "version", repeated=("runner",),
         required=("tamsel", "nomouse", "probe", "wineserver", "prefix", "runner", "version"))
