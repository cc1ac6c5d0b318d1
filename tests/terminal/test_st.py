"""tamsel in st on a virtual X display of our own: the report lines go on
below what was on the screen, where the cursor was. st reads `CSI ? u` (the
question for the kitty keyboard flags, which st does not speak) as its
"restore cursor", so asked bare it would put the cursor back at the top
left and the report would overwrite the screen's first lines.

A script in the window writes 12 lines, runs tamsel with its report on the
screen (through tee, which also keeps it in a file the test reads), and once
tamsel has ended asks st where its cursor is (`CSI 6 n`, answered by
`CSI row ; column R`). st draws only pixels, and a test that read them would
need a font and a screenshot; the cursor's place says the same exactly: with
the 12 lines, the mode line and a key's two lines written each below the
last, the cursor is at the start of row 16. Overwritten from the top, it
would be at the start of row 4.

Exits with 77 (a skip for ctest) when Xvfb, st or xdotool is missing.
"""

import os
import re
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import main, program, skip_file  # noqa: E402
from waiting import wait_until  # noqa: E402
from x_terminal_test import TIMEOUT, XTerminalTest  # noqa: E402

NEEDED = ("Xvfb", "stterm", "xdotool", "openbox", "xprop", "bash", "python3")

# tamsel is run through a shell that writes its own PID first and then
# becomes tamsel, so the test knows whom to end.
RUN_SCRIPT = """\
echo "$WINDOWID" > window
seq 12
sh -c 'echo $$ > pid; exec "$0"' "$1" | tee report
echo "${PIPESTATUS[0]}" > status
python3 cursor_probe.py > cursor
IFS= read -r line
"""

# The same for the detail view.
DETAIL_SCRIPT = """\
echo "$WINDOWID" > window
sh -c 'echo $$ > pid; exec "$0" --detail' "$1" | tee report
IFS= read -r line
"""

# Asks the terminal where its cursor is and writes the answer.
CURSOR_PROBE = """\
import os, sys, termios, tty

fd = sys.stdin.fileno()
found = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(fd, b"\\x1b[6n")
    answer = b""
    while not answer.endswith(b"R"):
        answer += os.read(fd, 64)
finally:
    termios.tcsetattr(fd, termios.TCSANOW, found)
print(repr(answer))
"""


class StTest(XTerminalTest):
    prefix = "tamsel-st-"

    def test_report_lines_go_below_the_screen_lines(self):
        for name, text in (("run.sh", RUN_SCRIPT), ("cursor_probe.py", CURSOR_PROBE)):
            with open(self.path(name), "w") as f:
                f.write(text)
        # The pointer off the window: a move over it would make report lines.
        self.xdotool("mousemove", 1000, 700)
        with open(self.path("st.log"), "w") as log:
            st = self.start(["stterm", "-g", "80x24+0+0", "-e", "bash", "run.sh",
                             os.path.abspath(program("tamsel"))],
                            cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log, stderr=log)

        def st_ended():
            with open(self.path("st.log")) as f:
                return "st's status %r, its output %r" % (st.poll(), f.read())
        wait_until(lambda: self.read("pid") is not None and self.read("window") is not None,
                   TIMEOUT, "tamsel to start", give_up=lambda: st.poll() is not None,
                   detail=st_ended)
        self.xdotool("windowactivate", "--sync", self.read("window").strip())
        # The report is flushed before each read: the key's lines are on
        # the screen once tee has them.
        wait_until(lambda: self.report()[:1] == ["Old Mode 0x00000007"], TIMEOUT, "the run")
        self.xdotool("key", "a")
        wait_until(lambda: len(self.report()) >= 3, TIMEOUT, "the key's lines")
        self.assertEqual(self.report(), ["Old Mode 0x00000007", "Key event: key pressed",
                                         "Key event: key released"])
        os.kill(int(self.read("pid")), signal.SIGTERM)
        wait_until(lambda: self.read("cursor") is not None, TIMEOUT, "the cursor's place")
        self.assertEqual(self.read("status"), "%d\n" % (128 + signal.SIGTERM))
        answer = self.read("cursor")
        found = re.search(r"\\x1b\[(\d+);(\d+)R", answer)
        self.assertIsNotNone(found, answer)
        self.assertEqual((int(found.group(1)), int(found.group(2))), (16, 1), answer)

    def test_delete_is_read_as_delete(self):
        # st sends Delete as "CSI P" (its terminfo's kdch1), the bytes of the
        # Linux console's Pause.
        with open(self.path("detail.sh"), "w") as f:
            f.write(DETAIL_SCRIPT)
        self.xdotool("mousemove", 1000, 700)
        with open(self.path("st.log"), "w") as log:
            self.start(["stterm", "-g", "200x24+0+0", "-e", "bash", "detail.sh", os.path.abspath(program("tamsel"))],
                       cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        wait_until(lambda: self.read("pid") is not None and self.read("window") is not None, TIMEOUT,
                   "tamsel to start")
        self.xdotool("windowactivate", "--sync", self.read("window").strip())
        wait_until(lambda: len(self.report()) >= 2, TIMEOUT, "the start line")
        self.assertIn(" term=st-256color da=\\e[?6c ", self.report()[1])
        before = len(self.report())
        self.xdotool("key", "Delete")
        wait_until(lambda: len(self.report()) >= before + 2, TIMEOUT, "Delete's lines")
        pressed = self.report()[before]
        self.assertTrue(pressed.startswith("Key event: key pressed  vk=0x2e(DELETE) scan=0x53 "), pressed)
        self.assertIn(" state=0x0100(ENHANCED) ", pressed)
        self.assertIn(" via=csi bytes=\\e[P t=", pressed)
        os.kill(int(self.read("pid")), signal.SIGTERM)


if __name__ == "__main__":
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    main()
