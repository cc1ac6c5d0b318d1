"""One whole run of tamsel on a pseudo-terminal under valgrind's memcheck:
keys, mouse reports and a window change typed until the 101 reads are done,
with every memory error and leak counted as a failure.

    python3 test_valgrind_run.py --valgrind PATH --tamsel PATH
"""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import PtySession, set_window_size, tracking_left_on  # noqa: E402
from unittest_main import ARGS, main, program  # noqa: E402

ERROR_EXIT = 99



def typed_for_read(read):
    """What is typed for one read, and the lines it makes. Each press is at a
    cell of its own, so none is a double click."""
    column = 1 + read % 70
    return [
        (b"x", ["Key event: key pressed", "Key event: key released"]),
        (b"\x1b[<0;%d;5M" % column, ["Mouse event: left button down"]),
        (b"\x1b[<0;%d;5m" % column, ["Mouse event: button up"]),
        (b"\x1b[<65;3;3M", ["Mouse event: vertical mouse wheel"]),
        (b"\x1b[A", ["Key event: key pressed", "Key event: key released"]),
    ][read % 5]


class ValgrindRunTest(unittest.TestCase):
    def test_complete_run_is_clean(self):
        log_dir = tempfile.mkdtemp(prefix="tamsel-valgrind-")
        log = os.path.join(log_dir, "memcheck.log")
        self.addCleanup(lambda: (os.path.exists(log) and os.unlink(log), os.rmdir(log_dir)))
        session = PtySession([ARGS.valgrind, "--tool=memcheck", "--leak-check=full",
                              "--error-exitcode=%d" % ERROR_EXIT, "--log-file=" + log,
                              program("tamsel")])
        self.addCleanup(session.close)
        # Valgrind starts slowly; the waits are generous, not measured.
        session.wait_raw(b"\x1b[?1004h", timeout=120)
        expected = ["Old Mode 0x00000007"]
        for read in range(101):
            if read == 50:
                set_window_size(session.master, 100, 30)
                data, lines = b"", ["Resize event", "Console screen buffer is 100 columns by 30 rows."]
            else:
                data, lines = typed_for_read(read)
            expected += lines
            session.send(data)
            session.wait_lines(len(expected), timeout=60)
        self.assertEqual(session.wait_end(timeout=120), ("exited", 0))
        self.assertEqual(session.lines(), expected)
        self.assertEqual(tracking_left_on(session.output), [])
        self.assertEqual(session.termios_now(), session.termios_before)

        with open(log) as f:
            report = f.read()
        summary = [line.split(" ", 1)[1] for line in report.splitlines()
                   if re.search(r"ERROR SUMMARY|in use at exit|definitely lost|indirectly lost|"
                                r"possibly lost|All heap blocks", line)]
        print("\n".join(["memcheck:"] + summary))
        self.assertRegex(report, r"ERROR SUMMARY: 0 errors from 0 contexts")


if __name__ == "__main__":
    main("valgrind", required=("valgrind", "tamsel"))
