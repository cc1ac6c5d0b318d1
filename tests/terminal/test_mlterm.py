"""tamsel in mlterm on a virtual X display of our own, run from an
interactive shell as a person runs it: `tamsel > report.txt` typed at the
prompt, then a 50 KB paste of command lines (Shift+Insert, mlterm's paste of
the selection). tamsel takes its 101 reads from the front of the paste; none
of the rest may reach the shell, which afterwards runs the next typed line
and nothing else. mlterm sends a big paste in parts of some 16 KB and holds
the next part until the window has its next event, a key say: the rest of
the paste comes only with the line typed after the run.

Exits with 77 (a skip for ctest) when Xvfb, mlterm, xdotool or xclip is
missing.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import main, program, skip_file  # noqa: E402
from x_shell import ShellWindowTest, pasted_commands  # noqa: E402

NEEDED = ("Xvfb", "mlterm", "xdotool", "xclip", "openbox", "xprop", "bash")


class MlTermTest(ShellWindowTest):
    prefix = "tamsel-mlterm-"

    def test_paste_does_not_reach_the_shell(self):
        self.put_on_path(program("tamsel"))
        self.start_shell(["mlterm", "--geometry", "80x24+0+0", "-e"])
        self.offer_selection(pasted_commands())
        self.assertPasteKeptFromShell("tamsel", ("shift+Insert",))


if __name__ == "__main__":
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    main()
