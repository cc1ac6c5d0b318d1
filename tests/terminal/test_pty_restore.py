"""The terminal's settings after a complete run are the ones it had before,
byte for byte, whatever they were, and every report the program turned on is
off again. Every other ending is in test_pty_endings.py."""

import os
import sys
import termios
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import CC, IFLAG, LFLAG, PtySession, odd_cooked, tracking_left_on  # noqa: E402
from unittest_main import main, program  # noqa: E402


def found_raw(attrs):
    attrs[LFLAG] &= ~(termios.ICANON | termios.ECHO | termios.ISIG | termios.IEXTEN)
    attrs[IFLAG] &= ~(termios.ICRNL | termios.IXON)
    attrs[CC][termios.VMIN] = 2
    attrs[CC][termios.VTIME] = 1


def echo_without_line_input(attrs):
    attrs[LFLAG] &= ~termios.ICANON


# (what the terminal is like, how to make it so, the Old Mode line).
STARTING_STATES = [
    ("a new terminal", None, "Old Mode 0x00000007"),
    ("cooked without echo, odd settings", odd_cooked, "Old Mode 0x00000003"),
    ("raw already", found_raw, "Old Mode 0x00000000"),
    ("echo without line input", echo_without_line_input, "Old Mode 0x00000005"),
]


class RestoreTest(unittest.TestCase):
    def start(self, name="tamsel", **kwargs):
        session = PtySession([program(name)], **kwargs)
        self.addCleanup(session.close)
        session.wait_raw(b"\x1b[?1004h")
        return session

    def key(self, session, data=b"x", source=None):
        source = source or session.lines
        before = len(source())
        session.send(data)
        session.wait_lines(before + 2, source=source)

    def assertRestored(self, session):
        self.assertEqual(session.termios_now(), session.termios_before,
                         "settings now %r" % (termios.tcgetattr(session.slave),))
        self.assertEqual(tracking_left_on(session.output), [])

    def test_normal_ending_restores_what_was_found(self):
        for what, setup, old_mode in STARTING_STATES:
            with self.subTest(terminal=what):
                session = self.start(setup_termios=setup)
                self.assertNotEqual(session.termios_now(), session.termios_before)
                for i in range(101):
                    self.key(session)
                self.assertEqual(session.wait_end(), ("exited", 0))
                self.assertEqual(session.lines()[0], old_mode)
                self.assertRestored(session)


if __name__ == "__main__":
    main()
