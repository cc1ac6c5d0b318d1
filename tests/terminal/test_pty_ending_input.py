"""What the terminal still sends at an ending, on pseudo-terminals whose other
side the test plays: nothing of it reaches the shell. A key let go over a
slow link, the flags read back after a push, the rest of a paste: each comes
after the run's last read, and the ending must read it and throw it away.

The slow link is a terminal whose every answer, and what the test sends
through it, arrives LATE seconds after it was sent, in order: later than the
drain's quiet window, so only the answer to the ending's question can show
the drain that all of it has come.

    python3 test_pty_ending_input.py --tamsel PATH --nomouse PATH
"""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import (KITTY_PUSH, AnsweringTerminal, PtySession, kitty_terminal,  # noqa: E402
                         tracking_left_on)
from unittest_main import main, program  # noqa: E402

PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"
PASTE_OFF = b"\x1b[?2004l"
LATE = 0.6


def pump_for(session, seconds):
    deadline = time.monotonic() + seconds
    session.pump_until(lambda: time.monotonic() >= deadline, what="%s seconds" % seconds)


class Run:
    def __init__(self, test, terminal):
        self.test = test
        self.terminal = terminal
        self.session = PtySession([program("tamsel")], terminal=terminal)
        test.addCleanup(self.session.close)
        self.session.wait_raw(b"\x1b[?1004h")
        self.session.wait_lines(1)

    def __getattr__(self, name):
        return getattr(self.session, name)

    def lines_after(self, before, data, count):
        self.session.send(data)
        return self.session.wait_lines(before + count)[before:]

    def stop(self):
        self.session.kill(signal.SIGTSTP)
        self.session.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")

    def assert_nothing_left(self):
        self.session.wait_delivered()
        self.test.assertEqual(self.session.next_reader_sees(), b"")
        self.test.assertEqual(self.session.termios_now(), self.session.termios_before)
        self.test.assertEqual(tracking_left_on(self.session.output), [])

    def end_after_stop(self):
        """From a stop: on again, then ended, the terminal left as found."""
        self.session.kill(signal.SIGCONT)
        self.session.kill(signal.SIGTERM)
        self.session.wait_end()
        self.assert_nothing_left()


class KeyLetGoLateTest(unittest.TestCase):
    def test_a_key_let_go_just_after_the_last_read_does_not_reach_the_shell(self):
        for ending in ("complete run", "SIGTERM"):
            with self.subTest(ending):
                terminal = kitty_terminal(late=LATE)
                run = Run(self, terminal)
                run.pump_until(terminal.is_keyboard_on, what="the keyboard protocol on")
                reads = 0
                if ending == "complete run":
                    for _ in range(100):
                        before = len(run.lines())
                        run.lines_after(before, terminal.key("x"), 2)
                        reads += 1
                # The last read takes the press; its release is on its way.
                before = len(run.lines())
                self.assertEqual(run.lines_after(before, b"\x1b[98;;98u", 1), [PRESSED])
                run.send_late(b"\x1b[98;1:3u")
                if ending == "SIGTERM":
                    run.kill(signal.SIGTERM)
                run.wait_end()
                self.assertEqual(run.status, ("exited", 0) if ending == "complete run"
                                 else ("signaled", signal.SIGTERM))
                run.assert_nothing_left()
                self.assertTrue(terminal.is_as_found())


class ReadBackAfterPushTest(unittest.TestCase):
    def test_an_ending_right_after_a_push_leaves_nothing_for_the_shell(self):
        for ending in ("SIGTERM", "SIGTSTP"):
            with self.subTest(ending):
                terminal = kitty_terminal(late=LATE)
                run = Run(self, terminal)
                # The answers came: the flags are pushed and read back, the
                # reply to that still on its way.
                run.pump_until(lambda: KITTY_PUSH in run.output, what="the push")
                run.kill(signal.SIGTERM if ending == "SIGTERM" else signal.SIGTSTP)
                if ending == "SIGTERM":
                    self.assertEqual(run.wait_end(), ("signaled", signal.SIGTERM))
                    run.assert_nothing_left()
                else:
                    run.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
                    run.wait_delivered()
                    self.assertEqual(run.next_reader_sees(), b"")
                    run.end_after_stop()
                run.pump_until(terminal.is_as_found, what="the keyboard as found")


class PasteTest(unittest.TestCase):
    def test_a_paste_is_its_keys_and_its_markers_nothing(self):
        run = Run(self, AnsweringTerminal())
        self.assertIn(b"\x1b[?2004h", run.output)
        before = len(run.lines())
        self.assertEqual(run.lines_after(before, b"\x1b[200~ab\x1b[201~c", 6), [PRESSED, RELEASED] * 3)
        run.kill(signal.SIGTERM)
        run.wait_end()
        run.assert_nothing_left()

    def test_a_paste_open_at_the_ending_does_not_reach_the_shell(self):
        # Its start and some of it read for the run; its rest, with the end
        # marker, comes once the run has ended, after a pause longer than the
        # quiet window.
        for ending in ("SIGTERM", "SIGTSTP"):
            with self.subTest(ending):
                run = Run(self, AnsweringTerminal())
                before = len(run.lines())
                self.assertEqual(run.lines_after(before, b"\x1b[200~echo ran\r", 18),
                                 [PRESSED, RELEASED] * 9)
                run.kill(signal.SIGTERM if ending == "SIGTERM" else signal.SIGTSTP)
                run.pump_until(lambda: PASTE_OFF in run.output, what="the reports off")
                pump_for(run, 0.5)
                run.send(b"echo more >> ran.log\r" * 20 + b"\x1b[201~")
                if ending == "SIGTERM":
                    self.assertEqual(run.wait_end(), ("signaled", signal.SIGTERM))
                    run.assert_nothing_left()
                else:
                    run.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
                    self.assertEqual(run.next_reader_sees(), b"")
                    run.end_after_stop()


if __name__ == "__main__":
    main()
