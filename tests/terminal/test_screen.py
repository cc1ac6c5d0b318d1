"""tamsel in GNU screen, in xterm on a virtual X display of our own, run from
an interactive shell as a person runs it: `tamsel > report.txt` typed at the
prompt, then a 50 KB paste of command lines, pasted by xterm (Shift+Insert)
or by screen from its paste buffer (Ctrl+A ]). tamsel takes its 101 reads
from the front of the paste; none of the rest may reach the shell, which
afterwards runs the next typed line and nothing else. screen writes a paste
to the window only as fast as the window reads it, so the rest can still be
on its way after tamsel's reads are done.

screen runs with an rc file of the test's own and its sockets in the scratch
folder; the user's screen sessions and files are left alone.

Exits with 77 (a skip for ctest) when Xvfb, xterm, screen, xdotool or xclip
is missing.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import main, program, skip_file  # noqa: E402
from x_shell import ShellWindowTest, pasted_commands  # noqa: E402

NEEDED = ("Xvfb", "xterm", "screen", "xdotool", "xclip", "openbox", "xprop", "bash")

# autodetach off: screen ends with its window instead of living on detached.
# The buffer file is where the test puts the text screen pastes.
SCREENRC = """\
autodetach off
startup_message off
deflogin off
vbell off
"""


class ScreenTest(ShellWindowTest):
    prefix = "tamsel-screen-"

    def setUp(self):
        super().setUp()
        self.env["SCREENDIR"] = self.path("screens")
        os.mkdir(self.env["SCREENDIR"], 0o700)
        with open(self.path("screenrc"), "w") as f:
            f.write(SCREENRC + "bufferfile %s\n" % self.path("selection"))

    def start_screen(self):
        self.put_on_path(program("tamsel"))
        self.start_shell(["xterm", "-geometry", "80x24+0+0", "-e",
                          "screen", "-c", self.path("screenrc")])
        self.offer_selection(pasted_commands())

    def test_paste_of_the_terminal_does_not_reach_the_shell(self):
        # xterm pastes the primary selection into screen, which passes it on.
        self.start_screen()
        self.assertPasteKeptFromShell("tamsel", ("shift+Insert",))

    def test_paste_of_screen_does_not_reach_the_shell(self):
        # screen's own paste: Ctrl+A < reads its paste buffer from the
        # buffer file, Ctrl+A ] writes it to the window as the window takes it.
        self.start_screen()
        self.assertPasteKeptFromShell("tamsel", ("ctrl+a", "less", "ctrl+a", "bracketright"))

if __name__ == "__main__":
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    main()
