"""The terminal's settings afterwards are the ones it had before, byte for
byte, and every report the program turned on is off again: on the normal
ending, on a failure, on each signal that ends the process, and while it is
stopped."""

import os
import signal
import sys
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pty_session import PtySession, report_lines, tracking_left_on  # noqa: E402
from terminal_test_main import main, program  # noqa: E402

IFLAG, OFLAG, CFLAG, LFLAG, ISPEED, OSPEED, CC = range(7)
IUTF8 = getattr(termios, "IUTF8", 0o40000)


def odd_cooked(attrs):
    # Echo off, and settings a recomputed "sane" terminal would not have.
    attrs[LFLAG] &= ~termios.ECHO
    attrs[IFLAG] |= termios.IXOFF
    attrs[IFLAG] &= ~IUTF8
    attrs[CC][termios.VINTR] = b"\x07"
    attrs[CC][termios.VMIN] = 5
    attrs[CC][termios.VTIME] = 3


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

ENDING_SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                  signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL,
                  signal.SIGABRT]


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

    def test_ending_signals_restore_then_end_the_process_by_the_signal(self):
        cases = [("tamsel", sig) for sig in ENDING_SIGNALS] + [("tamsel_nomouse", signal.SIGTERM)]
        for name, sig in cases:
            with self.subTest(program=name, signal=sig.name):
                session = self.start(name, setup_termios=odd_cooked)
                self.key(session)
                session.kill(sig)
                self.assertEqual(session.wait_end(), ("signaled", sig))
                self.assertRestored(session)

    def test_broken_pipe_on_standard_output(self):
        # As in "tamsel | head -1": the reader goes away after one line.
        session = self.start(stdout="pipe")
        session.pump_until(lambda: report_lines(session.piped)[:1] == ["Old Mode 0x00000007"],
                           what="the first line on the pipe")
        os.close(session.stdout_pipe)
        session.stdout_pipe = None
        session.send(b"x")
        self.assertEqual(session.wait_end(), ("signaled", signal.SIGPIPE))
        self.assertRestored(session)

    def test_stop_restores_and_continue_sets_the_run_mode_again(self):
        session = self.start(setup_termios=odd_cooked)
        self.key(session)
        raw = session.termios_now()
        for cycle in range(2):  # the second stop finds the handler in place again
            with self.subTest(cycle=cycle):
                session.kill(signal.SIGTSTP)
                session.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
                self.assertRestored(session)
                turned_on = session.output.count(b"\x1b[?1004h")
                session.kill(signal.SIGCONT)
                session.pump_until(lambda: session.output.count(b"\x1b[?1004h") > turned_on,
                                   what="the reports turned on again")
                self.assertEqual(session.termios_now(), raw)
                self.key(session)
        session.kill(signal.SIGTERM)
        self.assertEqual(session.wait_end(), ("signaled", signal.SIGTERM))
        self.assertRestored(session)

    def test_hangup_fails_the_read(self):
        # The hang-up ends the input: the read fails and the monitor names
        # it. (A shell above would also send SIGHUP: the signal cases.)
        for controlling in (True, False):
            with self.subTest(controlling_terminal=controlling):
                session = self.start(stdout="file", controlling=controlling)
                self.key(session, source=session.file_lines)
                session.close_master()
                self.assertEqual(session.wait_end(), ("exited", 1))
                self.assertEqual(session.file_lines(), [
                    "Old Mode 0x00000007", "Key event: key pressed", "Key event: key released",
                    "ReadConsoleInput"])

if __name__ == "__main__":
    main()
