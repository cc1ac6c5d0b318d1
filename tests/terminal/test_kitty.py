"""tamsel in a terminal that reports true key events: kitty on a virtual X
display of our own (software OpenGL), with a window manager, keys and mouse
buttons driven through the X server. The report goes to a file the test
reads; a script in the same window records the terminal's settings before and
after, and a small program run in the window after tamsel (and while it is
stopped) asks kitty for its keyboard flags and reads a typed key, to show that
the keyboard is as tamsel found it.

Exits with 77 (a skip for ctest) when Xvfb, kitty, xdotool or the X tools are
missing.
"""

import ast
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from processes import descendants  # noqa: E402
from unittest_main import main, program, skip_file  # noqa: E402
from waiting import wait_until  # noqa: E402
from x_terminal_test import TIMEOUT, XTerminalTest  # noqa: E402

NEEDED = ("Xvfb", "kitty", "xdotool", "openbox", "xprop", "xwininfo", "xset")
PRESSED, RELEASED = "Key event: key pressed", "Key event: key released"
WHEEL = "Mouse event: vertical mouse wheel"
# A stopped job's status in the shell: 128 + SIGTSTP.
STOPPED_STATUS = str(128 + signal.SIGTSTP)

# With job control, as an interactive shell runs it: a stop gives the window
# back to the script, which looks at the keyboard and continues the run with
# fg once the test says so.
RUN_SCRIPT = """\
set -m
stty -g > before
echo "$WINDOWID" > window
"$@" > report
echo $? > status
if [ "$(cat status)" = %s ]; then
    python3 keyboard_probe.py stopped
    while [ ! -e continue ]; do sleep 0.05; done
    fg > /dev/null
    echo $? > status
fi
stty -g > after
python3 keyboard_probe.py after
read -r line
""" % STOPPED_STATUS

# Asks the terminal for its kitty keyboard flags (device attributes after,
# which every terminal answers), then reads one typed key as it comes; both
# written to a file, raw bytes as a Python literal.
KEYBOARD_PROBE = """\
import os, select, sys, termios, tty

name = sys.argv[1]
fd = sys.stdin.fileno()
found = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(fd, b"\\x1b[?u\\x1b[c")
    answer = b""
    while not (b"\\x1b[?6" in answer and answer.endswith(b"c")):
        answer += os.read(fd, 256)
    with open(name + ".ready", "w") as f:
        f.write("\\n")
    key = os.read(fd, 256)
    while select.select([fd], [], [], 0.2)[0]:
        key += os.read(fd, 256)
finally:
    termios.tcsetattr(fd, termios.TCSANOW, found)
with open(name + ".keyboard", "w") as f:
    f.write(repr((answer[:answer.index(b"\\x1b[?6")], key)) + "\\n")
"""


def wait_for(predicate, what, timeout=TIMEOUT):
    wait_until(predicate, timeout, what)


class KittyTest(XTerminalTest):
    prefix = "tamsel-kitty-"
    unset = ("WINDOWID", "KITTY_WINDOW_ID", "KITTY_PID", "TERM")

    def setUp(self):
        super().setUp()
        # Software OpenGL (Mesa's llvmpipe): Xvfb has no GPU behind it.
        self.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            self.env[name] = os.path.join(self.dir, name.lower())
            os.mkdir(self.env[name], 0o700)
        subprocess.run(["xset", "r", "on"], env=self.env, check=True, timeout=TIMEOUT)
        for name, text in (("run.sh", RUN_SCRIPT), ("keyboard_probe.py", KEYBOARD_PROBE)):
            with open(self.path(name), "w") as f:
                f.write(text)

    def start_kitty(self, name, *options):
        """kitty running the script with the program and its options;
        returns once the program runs and its window has the focus and the
        pointer."""
        self.program = os.path.abspath(program(name))
        self.kitty = self.start(
            ["kitty", "--config", "NONE", "-o", "linux_display_server=x11",
             "-o", "shell_integration=disabled", "-o", "enable_audio_bell=no",
             "-o", "confirm_os_window_close=0", "-o", "remember_window_size=no",
             "-o", "initial_window_width=80c", "-o", "initial_window_height=24c",
             "bash", "run.sh", self.program, *options],
            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait_for(lambda: self.report()[:1] == ["Old Mode 0x00000007"], "%s to start" % name)
        self.window = self.read("window").strip()
        self.xdotool("windowactivate", "--sync", self.window)
        self.xdotool("mousemove", "--window", self.window, 200, 150)

    def root_window(self):
        info = subprocess.run(["xwininfo", "-root"], env=self.env, check=True, timeout=TIMEOUT,
                              stdout=subprocess.PIPE, universal_newlines=True).stdout
        return int(info.split("Window id:", 1)[1].split()[0], 16)

    def program_pid(self):
        for pid in descendants(self.kitty.pid):
            try:
                if os.path.realpath("/proc/%d/exe" % pid) == os.path.realpath(self.program):
                    return pid
            except OSError:
                pass
        raise AssertionError("%s is not running in kitty" % self.program)

    def lines_of(self, *actions, marker=True):
        """The report lines the actions make, and nothing after: a wheel
        turn follows them, and the lines before its line are theirs."""
        before = len(self.report())
        for action in actions:
            self.xdotool(*action)
        if not marker:
            return self.report()[before:]
        self.xdotool("click", 4)
        wait_for(lambda: WHEEL in self.report()[before:],
                 "the wheel turn after %r; the report has %r" % (actions, self.report()[before:]))
        lines = self.report()[before:]
        return lines[:lines.index(WHEEL)]

    def wait_lines(self, before, count):
        wait_for(lambda: len(self.report()) >= before + count,
                 "%d lines; the report has %r" % (count, self.report()[before:]))
        return self.report()[before:]

    def wait_true_key_events(self):
        """Until Ctrl alone makes its own pressed and released lines, as it
        does once the keyboard flags are pushed (and nothing before). A
        press made before the push makes no line and its release after it a
        line of its own: such a try is no try. Motion lines (the pointer
        was put in the window) are not the key's."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            before = len(self.report())
            self.xdotool("key", "Control_L")

            def key_lines():
                return [line for line in self.report()[before:] if line.startswith("Key event")]
            try:
                wait_for(lambda: key_lines() == [PRESSED, RELEASED], "Ctrl's lines", timeout=1)
                return
            except AssertionError:
                if time.monotonic() > deadline:
                    raise AssertionError("Ctrl alone made no pressed and released lines: %r" %
                                         self.report()[before:])

    def keyboard_found(self, name):
        """What the probe run as name got: kitty's answer to the flags query,
        and the bytes of a key typed then."""
        wait_for(lambda: self.read(name + ".ready") is not None, "the %s probe" % name)
        self.xdotool("key", "a")
        wait_for(lambda: self.read(name + ".keyboard") is not None, "the %s probe's key" % name)
        return ast.literal_eval(self.read(name + ".keyboard"))

    def assertKeyboardAsFound(self, name):
        # Flags 0: nothing of tamsel's left on kitty's stack; "a" as a byte,
        # not a key report.
        self.assertEqual(self.keyboard_found(name), (b"\x1b[?0u", b"a"))

    def test_true_key_events_mouse_and_resize_then_a_complete_run(self):
        self.start_kitty("tamsel")
        self.wait_true_key_events()
        # Shift held around a: each event its own line as it happens.
        for action, line in ((("keydown", "shift"), PRESSED), (("keydown", "a"), PRESSED),
                             (("keyup", "a"), RELEASED), (("keyup", "shift"), RELEASED)):
            before = len(self.report())
            self.xdotool(*action)
            self.assertEqual(self.wait_lines(before, 1), [line], action)
        # A key held for a second: X repeats it, kitty reports each repeat.
        held = self.lines_of(("keydown", "b"), ("sleep", 1), ("keyup", "b"))
        self.assertGreaterEqual(held.count(PRESSED), 3, held)
        self.assertEqual(held, [PRESSED] * held.count(PRESSED) + [RELEASED])
        for key in ("Control_L", "Alt_L", "Up", "F5", "Escape", "Return"):
            with self.subTest(key=key):
                self.assertEqual(self.lines_of(("key", key)), [PRESSED, RELEASED])

        for button, line in ((1, "left button down"), (2, "middle button down"),
                             (3, "right button down")):
            with self.subTest(button=button):
                self.assertEqual(self.lines_of(("click", button)),
                                 ["Mouse event: " + line, "Mouse event: button up"])
        moved = self.lines_of(("mousemove", "--window", self.window, 260, 190))
        self.assertIn("Mouse event: mouse moved", moved)
        self.assertEqual(set(moved), {"Mouse event: mouse moved"})
        # Focus goes to the root window and comes back: kitty's focus
        # reports make records, and no lines.
        self.assertEqual(self.lines_of(("windowfocus", "--sync", self.root_window()),
                                       ("windowactivate", "--sync", self.window)), [])
        before = len(self.report())
        self.xdotool("windowsize", self.window, 500, 300)
        resized = self.wait_lines(before, 2)
        self.assertEqual(resized[0], "Resize event")
        self.assertRegex(resized[1], r"^Console screen buffer is \d+ columns by \d+ rows\.$")

        # Keys until the 101 reads are done.
        for i in range(300):
            if self.read("status") is not None:
                break
            self.xdotool("key", "x")
        wait_for(lambda: self.read("status") is not None, "tamsel to end")
        self.assertEqual(self.read("status"), "0\n")
        self.assertKeyboardAsFound("after")
        self.assertEqual(self.read("after"), self.read("before"))

    def test_detail_view_gives_each_key_event_as_kitty_sent_it(self):
        self.start_kitty("tamsel", "--detail")

        def key_lines(before):
            return [line for line in self.report()[before:] if line.startswith("Key event")]
        # Until Ctrl alone makes its own two lines: the flags are pushed.
        deadline = time.monotonic() + TIMEOUT
        while True:
            before = len(self.report())
            self.xdotool("key", "Control_L")
            try:
                wait_for(lambda: [line.split("  ")[0] for line in key_lines(before)] == [PRESSED, RELEASED],
                         "Ctrl's lines", timeout=1)
                break
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
        # The start line says what kitty granted: every flag pushed, read
        # back; kitty knows no win32-input-mode and says so.
        granted = self.report()[1]
        self.assertRegex(granted, r"^Mode 0x00000018 granted  console=terminal term=xterm-kitty da=\\e\[\?[0-9;]*c "
                         r"win32-input-mode=not-recognized ")
        self.assertIn(" kitty-flags=0x1f(DISAMBIGUATE|EVENT_TYPES|ALTERNATE_KEYS|ALL_KEYS_AS_ESCAPES|"
                      "ASSOCIATED_TEXT) reports=mouse|focus|paste|kitty-keyboard t=", granted)
        # Shift held around a: four true key events, none made up.
        for action, line in (
                (("keydown", "shift"), PRESSED + "  vk=0x10(SHIFT) scan=0x2a "),
                (("keydown", "a"), PRESSED + "  vk=0x41(A) scan=0x1e char=U+0041 'A' "),
                (("keyup", "a"), RELEASED + "  vk=0x41(A) scan=0x1e "),
                (("keyup", "shift"), RELEASED + "  vk=0x10(SHIFT) scan=0x2a ")):
            with self.subTest(action=action):
                before = len(self.report())
                self.xdotool(*action)
                wait_for(lambda: key_lines(before), "the line of %r" % (action,))
                found = key_lines(before)
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(line), (found[0], line))
                self.assertRegex(found[0], r" via=kitty bytes=\\e\[[0-9;:]*u t=")
        os.kill(self.program_pid(), signal.SIGTERM)
        wait_for(lambda: self.read("status") is not None, "tamsel to end")

    def test_sigterm_puts_the_keyboard_back(self):
        self.start_kitty("tamsel")
        self.wait_true_key_events()
        os.kill(self.program_pid(), signal.SIGTERM)
        wait_for(lambda: self.read("status") is not None, "tamsel to end")
        self.assertEqual(self.read("status"), "%d\n" % (128 + signal.SIGTERM))
        self.assertKeyboardAsFound("after")
        self.assertEqual(self.read("after"), self.read("before"))

    def test_stop_puts_the_keyboard_back_and_continue_takes_it_again(self):
        self.start_kitty("tamsel")
        self.wait_true_key_events()
        pid = self.program_pid()
        os.kill(pid, signal.SIGTSTP)
        wait_for(lambda: self.read("status") is not None, "tamsel to stop")
        self.assertEqual(self.read("status"), STOPPED_STATUS + "\n")
        # While it is stopped, a program in the window finds the keyboard as
        # it was before tamsel.
        self.assertKeyboardAsFound("stopped")
        os.remove(self.path("status"))
        open(self.path("continue"), "w").close()
        self.wait_true_key_events()
        os.kill(pid, signal.SIGTERM)
        wait_for(lambda: self.read("status") is not None, "tamsel to end")
        self.assertEqual(self.read("status"), "%d\n" % (128 + signal.SIGTERM))
        self.assertKeyboardAsFound("after")
        self.assertEqual(self.read("after"), self.read("before"))

    def test_nomouse_reports_keys_and_no_mouse(self):
        self.start_kitty("tamsel_nomouse")
        self.wait_true_key_events()
        before = len(self.report())
        self.xdotool("click", 1)
        self.xdotool("click", 4)
        self.xdotool("key", "Escape")
        self.assertEqual(self.wait_lines(before, 2), [PRESSED, RELEASED])
        os.kill(self.program_pid(), signal.SIGTERM)
        wait_for(lambda: self.read("status") is not None, "tamsel_nomouse to end")
        self.assertKeyboardAsFound("after")


if __name__ == "__main__":
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    main()
