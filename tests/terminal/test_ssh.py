"""tamsel over a real ssh connection on the loopback. An sshd of the test's own
listens on 127.0.0.1; the ssh client runs on a pseudo-terminal the test holds,
as its controlling terminal, and logs in with a remote terminal to run the
built tamsel. Keys, mouse reports and a window change made on the client's
terminal reach tamsel on the far side, its report comes back through ssh, and
at the end both terminals are as they were found: the client's, byte for byte,
and the remote one, as `stty -g` shows it before and after the run.

    python3 test_ssh.py --tamsel PATH

Exits with 77 (a skip for ctest) when sshd, ssh or ssh-keygen is missing, or
when run unprivileged where sshd cannot hand over a remote terminal.
"""

import os
import pwd
import shlex
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import (PtySession, modes_turned_on, odd_cooked, set_window_size,  # noqa: E402
                         tracking_left_on)
from ssh_loopback import LoopbackSsh, missing_tools, remote_terminal_refused  # noqa: E402
from unittest_main import main, program, skip_file  # noqa: E402

TIMEOUT = 60.0   # generous: key exchange and logging in on a loaded machine

PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"
# The client's terminal is odd_cooked, echo off; ssh gives the remote
# terminal the same modes, so tamsel finds processed and line input there.
OLD_MODE = "Old Mode 0x00000003"
TRACKING = [1000, 1002, 1003, 1004, 1006, 2004]

# On the far side: the remote terminal's settings before and after the run,
# and tamsel's status, which is also the remote command's.
REMOTE_SCRIPT = """\
stty -g > "$2/before"
"$1"
status=$?
stty -g > "$2/after"
echo $status > "$2/status"
exit $status
"""

# (bytes typed on the client's terminal, report lines). Each is one read.
# Enter and the control keys show the remote terminal raw for the run, and
# ssh passing them on rather than acting on them.
ACTIONS = [
    (b"a", [PRESSED, RELEASED]),
    (b"\r", [PRESSED, RELEASED]),
    (b"\x03", [PRESSED, PRESSED, RELEASED, RELEASED]),
    (b"\x1a", [PRESSED, PRESSED, RELEASED, RELEASED]),
    (b"\x1b[A", [PRESSED, RELEASED]),
    (b"\x1b[<0;10;5M", ["Mouse event: left button down"]),
    (b"\x1b[<0;10;5m", ["Mouse event: button up"]),
]
READS = 101


def ssh_dir_snapshot():
    """Names, sizes and times of what the user's ~/.ssh holds (None: none)."""
    path = os.path.join(pwd.getpwuid(os.geteuid()).pw_dir, ".ssh")
    if not os.path.isdir(path):
        return None
    return sorted((name, st.st_size, st.st_mtime_ns)
                  for name in os.listdir(path)
                  for st in [os.lstat(os.path.join(path, name))])


def run_lines(session):
    """The report lines from tamsel's first on: whatever the login shell on
    the far side writes before the remote command is not tamsel's."""
    lines = session.lines()
    for i, line in enumerate(lines):
        if line.startswith("Old Mode "):
            return lines[i:]
    return []


class SshTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamsel-ssh-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.server = LoopbackSsh(self.dir, TIMEOUT)
        self.addCleanup(self.server.stop)
        self.server.start()

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def test_keys_mouse_and_resize_through_ssh(self):
        try:
            self.run_through_ssh()
        except BaseException:
            sys.stderr.write("sshd's log:\n" + self.server.log())
            raise

    def run_through_ssh(self):
        ssh_dir_before = ssh_dir_snapshot()
        script = os.path.join(self.dir, "remote.sh")
        with open(script, "w") as f:
            f.write(REMOTE_SCRIPT)
        command = " ".join(shlex.quote(word) for word in
                           ["exec", "/bin/sh", script, os.path.abspath(program("tamsel")),
                            self.dir])
        session = PtySession(self.server.client_argv(command), setup_termios=odd_cooked,
                             size=(80, 24))
        self.addCleanup(session.close)

        # The tracking sequences come once the remote terminal is raw.
        session.pump_until(lambda: session.status is not None or (
            b"\x1b[?1004h" in session.output and run_lines(session)),
            TIMEOUT, "tamsel to start on the far side")
        self.assertIsNone(session.status, "ssh ended: %r" % session.output)
        self.assertEqual(run_lines(session), [OLD_MODE])
        self.assertEqual(modes_turned_on(session.output), TRACKING)
        expected = [OLD_MODE]

        def act(data, lines):
            expected.extend(lines)
            session.send(data)
            session.pump_until(lambda: len(run_lines(session)) >= len(expected)
                               or session.status is not None,
                               TIMEOUT, "%d report lines" % len(expected))
            self.assertEqual(run_lines(session), expected, "after %r" % data)
            self.assertIsNone(session.status, "ssh ended early")

        for data, lines in ACTIONS:
            act(data, lines)
        # ssh takes SIGWINCH as the terminal's foreground and sends the
        # change; sshd sets the remote terminal's size.
        set_window_size(session.master, 100, 30)
        act(b"", ["Resize event", "Console screen buffer is 100 columns by 30 rows."])
        # Single keys until the last read.
        for _ in range(READS - len(ACTIONS) - 2):
            act(b"x", [PRESSED, RELEASED])
        expected.extend([PRESSED, RELEASED])
        session.send(b"x")

        self.assertEqual(session.wait_end(TIMEOUT), ("exited", 0))
        self.assertEqual(run_lines(session), expected)
        self.assertEqual(self.read("status"), "0\n")
        self.assertEqual(tracking_left_on(session.output), [], "reports left on")
        self.assertEqual(self.read("after"), self.read("before"),
                         "the remote terminal's settings differ from those found")
        self.assertEqual(session.termios_now(), session.termios_before,
                         "the client's terminal settings differ from those found")
        self.assertEqual(ssh_dir_snapshot(), ssh_dir_before, "~/.ssh was touched")


def end_by_exception(signum, frame):
    # Raised in the test, it lets the cleanups end sshd and the client.
    raise SystemExit(128 + signum)


if __name__ == "__main__":
    missing = missing_tools()
    if missing:
        skip_file("%s not installed" % ", ".join(missing))
    refused = remote_terminal_refused()
    if refused:
        skip_file(refused)
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, end_by_exception)
    main()
