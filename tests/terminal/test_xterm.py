"""tamsel in a real terminal emulator, used as a person would: xterm on a
virtual X display of our own, with a window manager so the window can be
resized, keys typed and mouse buttons clicked through the X server. The
report goes to a file the test reads; a shell in the same xterm records the
terminal's settings before and after, and reads a typed line afterwards to
show the terminal works as before.

Exits with 77 (a skip for ctest) when Xvfb, xterm or xdotool is missing.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import main, program, skip_file  # noqa: E402
from waiting import wait_until  # noqa: E402
from x_terminal_test import TIMEOUT, XTerminalTest  # noqa: E402

NEEDED = ("Xvfb", "xterm", "xdotool", "openbox", "xprop")

RUN_SCRIPT = """\
stty -g > before
echo "$WINDOWID" > window
"$1" > report
echo $? > status
stty -g > after
stty size > size
IFS= read -r line
printf '%s\\n' "$line" > typed
IFS= read -r line
"""


class XtermTest(XTerminalTest):
    prefix = "tamsel-xterm-"

    def act(self, action, *wanted):
        """Does the action and waits until the report holds each wanted
        line, in order, after what it held before."""
        before = len(self.report())
        action()

        def seen():
            lines = self.report()[before:]
            i = 0
            for line in lines:
                if i < len(wanted) and line == wanted[i]:
                    i += 1
            return i == len(wanted)
        wait_until(seen, TIMEOUT, "%r in the report; it has %r" % (wanted, self.report()[before:]))
        return self.report()[before:]

    def test_keys_mouse_and_resize_in_xterm(self):
        with open(self.path("run.sh"), "w") as f:
            f.write(RUN_SCRIPT)
        self.start(["xterm", "-geometry", "80x24+0+0", "-e", "sh", "run.sh", program("tamsel")],
                   cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.report()[:1] == ["Old Mode 0x00000007"], TIMEOUT, "tamsel to start")
        window = self.read("window").strip()
        self.xdotool("windowactivate", "--sync", window)
        self.xdotool("mousemove", "--window", window, 200, 150)

        pressed, released = "Key event: key pressed", "Key event: key released"
        self.act(lambda: self.xdotool("type", "--delay", 30, "ab"),
                 pressed, released, pressed, released)
        self.act(lambda: self.xdotool("key", "Return"), pressed, released)
        self.act(lambda: self.xdotool("click", 1),
                 "Mouse event: left button down", "Mouse event: button up")
        self.act(lambda: self.xdotool("click", 2),
                 "Mouse event: middle button down", "Mouse event: button up")
        self.act(lambda: self.xdotool("click", 3),
                 "Mouse event: right button down", "Mouse event: button up")
        self.act(lambda: self.xdotool("click", 4), "Mouse event: vertical mouse wheel")
        self.act(lambda: self.xdotool("click", 5), "Mouse event: vertical mouse wheel")
        self.act(lambda: self.xdotool("mousemove", "--window", window, 260, 190),
                 "Mouse event: mouse moved")
        resized = self.act(lambda: self.xdotool("windowsize", window, 500, 300), "Resize event")
        size_line = resized[resized.index("Resize event") + 1]
        self.assertRegex(size_line, r"^Console screen buffer is \d+ columns by \d+ rows\.$")

        # Keys until the 101 reads are done.
        for i in range(200):
            if self.read("status") is not None:
                break
            self.xdotool("key", "x")
            time.sleep(0.02)
        wait_until(lambda: self.read("status") is not None and self.read("size") is not None,
                   TIMEOUT, "tamsel to end")
        self.assertEqual(self.read("status"), "0\n")
        self.assertEqual(self.read("after"), self.read("before"))
        # The last size reported is the terminal's size.
        rows, columns = self.read("size").split()
        last = [line for line in self.report() if line.startswith("Console screen buffer")][-1]
        self.assertEqual(last, "Console screen buffer is %s columns by %s rows." % (columns, rows))
        for line in self.report():
            self.assertNotIn("\x1b", line)

        # The terminal is a line-editing terminal again: a typed line reaches
        # the shell whole, ended by Enter. A key the loop above sent after the
        # run had ended is the shell's; Ctrl+U, the line editor's kill, drops it.
        self.xdotool("key", "ctrl+u")
        self.xdotool("type", "--delay", 30, "hello")
        self.xdotool("key", "Return")
        wait_until(lambda: self.read("typed") is not None, TIMEOUT, "the typed line")
        self.assertEqual(self.read("typed"), "hello\n")


if __name__ == "__main__":
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    main()
