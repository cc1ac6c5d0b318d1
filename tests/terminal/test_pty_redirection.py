"""A report redirected to a file. Standard input or output that cannot serve
is in test_pty_endings.py."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import ANY_CSI, REPORT_LINE, PtySession, set_window_size, tracking_left_on  # noqa: E402
from unittest_main import main, program  # noqa: E402


class RedirectedReportTest(unittest.TestCase):
    def test_report_in_a_file_holds_report_lines_only(self):
        session = PtySession([program("tamsel")], stdout="file")
        self.addCleanup(session.close)
        session.wait_raw(b"\x1b[?1004h")

        def batch(data, count, resize=None):
            before = len(session.file_lines())
            if resize:
                set_window_size(session.master, *resize)
            session.send(data)
            session.wait_lines(before + count, source=session.file_lines)

        batch(b"\x1b[<0;10;5M", 1)
        batch(b"\x1b[<0;10;5m", 1)
        batch(b"", 2, resize=(90, 33))
        for i in range(98):
            batch(b"q", 2)
        self.assertEqual(session.wait_end(), ("exited", 0))

        data = session.file_bytes()
        self.assertNotIn(b"\x1b", data)
        lines = session.file_lines()
        self.assertEqual(lines[:6], [
            "Old Mode 0x00000007", "Mouse event: left button down", "Mouse event: button up",
            "Resize event", "Console screen buffer is 90 columns by 33 rows.",
            "Key event: key pressed"])
        self.assertEqual(len(lines), 1 + 2 + 2 + 2 * 98)
        for line in lines:
            self.assertRegex(line, REPORT_LINE)
        # The terminal got the control sequences and nothing else.
        self.assertEqual(ANY_CSI.sub(b"", session.output), b"")
        self.assertEqual(tracking_left_on(session.output), [])
        self.assertEqual(session.termios_now(), session.termios_before)


if __name__ == "__main__":
    main()
