"""An interactive shell in a terminal window on the test's own X display,
used as a person would: command lines typed with xdotool, text pasted from
the X selections. The shell keeps out of the user's files (its home, history
and readline setup are the scratch folder's) and leaves traces the test
reads: a line in `prompts` at each prompt, and each command line it read in
`history`, so a test sees exactly which lines the shell ran. Standard library
only.

    class ScreenPasteTest(ShellWindowTest):
        def test_x(self):
            self.start_shell(["xterm", "-e"])
            self.type_line("tamsel > report.txt")
"""

import os
import subprocess

from script_files import read_written, whole_lines
from waiting import wait_until
from x_terminal_test import TIMEOUT, XTerminalTest

# PROMPT_COMMAND runs before each prompt: the history written out first,
# then the prompt counted, so a test that sees a prompt sees the lines read
# before it.
BASHRC = """\
PS1='$ '
PS2='> '
HISTFILE="$PWD/history"
HISTCONTROL=
HISTSIZE=100000
PATH="$PWD/bin:$PATH"
PROMPT_COMMAND='history -a; echo >> prompts'
echo "$WINDOWID" > window
"""


def pasted_commands(count=2500):
    """About 50 KB of command lines, as a person pastes a script by mistake:
    each would append to ran.log, and the last would create a file."""
    return ("echo ran >> ran.log\n" * count + "touch created\n").encode()


class ShellWindowTest(XTerminalTest):
    """A terminal window running an interactive bash in the scratch folder,
    the built programs on its PATH by their names."""

    def setUp(self):
        super().setUp()
        for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            self.env[name] = os.path.join(self.dir, name.lower())
            os.mkdir(self.env[name], 0o700)
        self.env["HOME"] = self.dir
        self.env["INPUTRC"] = os.devnull
        for name in ("TMUX", "STY", "WINDOW", "TERMCAP", "COLUMNS", "LINES"):
            self.env.pop(name, None)
        with open(self.path("bashrc"), "w") as f:
            f.write(BASHRC)
        os.mkdir(self.path("bin"))

    def put_on_path(self, path):
        """The program at path, on the shell's PATH by its name."""
        os.symlink(os.path.abspath(path), self.path(os.path.join("bin", os.path.basename(path))))

    def shell_argv(self):
        return ["bash", "--noprofile", "--rcfile", self.path("bashrc"), "-i"]

    def start_shell(self, terminal_argv, **kwargs):
        """Starts terminal_argv followed by the shell's command line; returns
        once the shell has given its first prompt and its window has the
        focus and the pointer."""
        self.terminal = self.start(terminal_argv + self.shell_argv(), cwd=self.dir,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **kwargs)
        wait_until(lambda: self.prompts() >= 1 and self.read("window") is not None, TIMEOUT,
                   "the shell's first prompt", give_up=lambda: self.terminal.poll() is not None)
        self.window = self.read("window").strip()
        self.xdotool("windowactivate", "--sync", self.window)
        self.xdotool("mousemove", "--window", self.window, 100, 60)

    def prompts(self):
        return len(whole_lines(self.path("prompts")))

    def history(self):
        return whole_lines(self.path("history"))

    def type_line(self, line):
        """Types the line and Enter, and waits for the shell's next prompt."""
        before = self.prompts()
        self.xdotool("type", "--delay", 20, line)
        self.xdotool("key", "Return")
        wait_until(lambda: self.prompts() > before, TIMEOUT,
                   "the prompt after %r; the shell read %r" % (line, self.history()))

    def type_keys(self, line):
        """Types the line and Enter with no wait."""
        self.xdotool("type", "--delay", 20, line)
        self.xdotool("key", "Return")

    def offer_selection(self, data):
        """Makes data the text of the primary selection and the clipboard, as
        a copy in another window would; xclip holds each until the test
        ends."""
        with open(self.path("selection"), "wb") as f:
            f.write(data)
        for selection in ("primary", "clipboard"):
            # -quiet keeps xclip in the foreground, in the group the test ends.
            with open(self.path("selection"), "rb") as source:
                self.start(["xclip", "-quiet", "-selection", selection, "-in"], stdin=source,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

            def offered():
                out = subprocess.run(["xclip", "-selection", selection, "-out"], env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL, timeout=TIMEOUT).stdout
                return out == data
            wait_until(offered, TIMEOUT, "xclip to hold the %s selection" % selection)

    def read_status(self):
        return read_written(self.path("status"))

    def assertPasteKeptFromShell(self, name, paste_keys):
        """In the shell: the program run with its report redirected, a key
        typed to see it reading, then the selection pasted with paste_keys.
        The paste uses up the program's reads; afterwards the shell runs the
        next typed line and nothing of the paste."""
        before, prompts = self.history(), self.prompts()
        command = "%s > report.txt; echo $? > status" % name
        self.type_keys(command)
        wait_until(lambda: (self.read("report.txt") or "").startswith("Old Mode"), TIMEOUT,
                   "%s to start" % name)
        self.xdotool("key", "x")
        wait_until(lambda: "Key event: key pressed" in (self.read("report.txt") or ""), TIMEOUT,
                   "%s to report a key" % name)
        self.xdotool("key", *paste_keys)
        wait_until(lambda: self.read_status() is not None, 60, "%s to end" % name)
        # Status 0: the 101 reads were done, all but one of them the paste's.
        self.assertEqual(self.read_status(), "0\n")
        wait_until(lambda: self.prompts() > prompts, TIMEOUT, "the prompt after the run")
        # The next key is typed now: a terminal that held back the rest of
        # the paste sends it before this line.
        self.type_line("echo clean > marker")
        ran = self.history()[len(before):]
        if ran != [command, "echo clean > marker"]:
            self.fail("the shell read %d lines after the run's: %r ..." % (len(ran) - 1, ran[1:5]))
        self.assertEqual(self.read("marker"), "clean\n")
        self.assertFalse(os.path.exists(self.path("ran.log")), "the shell ran pasted lines")
        self.assertFalse(os.path.exists(self.path("created")),
                         "the shell ran the paste's last line")
