"""tamsel in urxvt on a virtual X display of our own: the pointer moved over
the window before any button was pressed gives motion lines. Until its
first click urxvt sends its moves as SGR code 31: the release code with every
modifier bit and no motion bit, which read as it stands is no move.

Exits with 77 (a skip for ctest) when Xvfb, urxvt or xdotool is missing.
"""

import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import main, program, skip_file  # noqa: E402
from waiting import wait_until  # noqa: E402
from x_terminal_test import TIMEOUT, XTerminalTest  # noqa: E402

NEEDED = ("Xvfb", "urxvt", "xdotool", "openbox", "xprop")
PRESSED, RELEASED = "Key event: key pressed", "Key event: key released"
MOVED = "Mouse event: mouse moved"

# tamsel is run through a shell that writes its own PID first and then
# becomes tamsel, so the test knows whom to end.
RUN_SCRIPT = """\
echo "$WINDOWID" > window
sh -c 'echo $$ > pid; exec "$0"' "$1" > report
echo $? > status
IFS= read -r line
"""


class UrxvtTest(XTerminalTest):
    prefix = "tamsel-urxvt-"

    def lines_of(self, *actions):
        """Does the actions, then types a key; returns the report's lines
        after what it held before and before the key's."""
        before = len(self.report())
        for action in actions:
            self.xdotool(*action)
        self.xdotool("key", "x")
        wait_until(lambda: self.report()[-2:] == [PRESSED, RELEASED] and
                   len(self.report()) >= before + 2, TIMEOUT,
                   "the key's lines; the report has %r" % self.report()[before:])
        return self.report()[before:-2]

    def test_moves_before_any_click_are_moves(self):
        with open(self.path("run.sh"), "w") as f:
            f.write(RUN_SCRIPT)
        # The pointer off the window until the run is on.
        self.xdotool("mousemove", 1000, 700)
        self.start(["urxvt", "-geometry", "80x24+0+0", "-e", "sh", "run.sh",
                    os.path.abspath(program("tamsel"))],
                   cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        wait_until(lambda: self.report()[:1] == ["Old Mode 0x00000007"] and
                   self.read("window") is not None, TIMEOUT, "tamsel to start")
        window = self.read("window").strip()
        self.xdotool("windowactivate", "--sync", window)
        self.assertEqual(self.lines_of(), [])

        moved = self.lines_of(*(("mousemove", "--window", window, x, y)
                                for x, y in ((100, 60), (160, 90), (220, 120))))
        self.assertIn(MOVED, moved)
        self.assertEqual(set(moved), {MOVED}, moved)
        # A click after them is still a press and a release.
        self.assertEqual(self.lines_of(("click", 1)),
                         ["Mouse event: left button down", "Mouse event: button up"])

        os.kill(int(self.read("pid")), signal.SIGTERM)
        wait_until(lambda: self.read("status") is not None, TIMEOUT, "tamsel to end")
        self.assertEqual(self.read("status"), "%d\n" % (128 + signal.SIGTERM))


if __name__ == "__main__":
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    main()
