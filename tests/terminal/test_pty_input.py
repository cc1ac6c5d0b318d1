"""Typed keys, mouse reports, window changes and focus reports, through the
real programs on a pseudo-terminal, read back as their report lines."""

import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import PtySession, modes_turned_on, set_window_size  # noqa: E402
from unittest_main import main, program  # noqa: E402

PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"

# (bytes typed, records the key makes, what it is). Keys with Shift or Ctrl
# are wrapped in the modifier's own down and up records.
KEYS = [
    (b"a", 2, "a letter"),
    (b"A", 4, "a capital"),
    (b"\r", 2, "Enter, as CR: no CR->NL translation"),
    (b"\x13", 4, "Ctrl+S, not taken by flow control"),
    (b"\x11", 4, "Ctrl+Q, not taken by flow control"),
    (b"\x16", 4, "Ctrl+V, not taken as literal-next"),
    (b"\x03", 4, "Ctrl+C, not a signal"),
    (b"\x1a", 4, "Ctrl+Z, not a signal"),
    (b"\x1c", 4, "Ctrl+\\, not a signal"),
    (b"\x04", 4, "Ctrl+D, not the end of the input"),
    (b"\x7f", 2, "Backspace"),
    (b"\x1b[A", 2, "Up"),
    (b"\x1b[1;5A", 4, "Ctrl+Up"),
    (b"\x1bOP", 2, "F1"),
    (b"\x1b", 2, "Escape alone, once no byte follows"),
    ("\u00e9".encode(), 2, "a character in two UTF-8 bytes"),
    ("\U0001F600".encode(), 4, "a character outside the BMP: two UTF-16 units"),
]

# SGR mouse reports and the line tamsel writes for each.
MOUSE = [
    (b"\x1b[<0;10;5M", "Mouse event: left button down"),
    (b"\x1b[<0;10;5m", "Mouse event: button up"),
    (b"\x1b[<1;3;3M", "Mouse event: middle button down"),
    (b"\x1b[<1;3;3m", "Mouse event: button up"),
    (b"\x1b[<2;3;3M", "Mouse event: right button down"),
    (b"\x1b[<2;3;3m", "Mouse event: button up"),
    (b"\x1b[<64;3;3M", "Mouse event: vertical mouse wheel"),
    (b"\x1b[<65;3;3M", "Mouse event: vertical mouse wheel"),
    (b"\x1b[<35;4;4M", "Mouse event: mouse moved"),
]

# Mouse tracking, focus reports and bracketed paste.
MOUSE_MODES = [1000, 1002, 1003, 1004, 1006, 2004]


class Run:
    """A session of the named program, in the run's mode."""

    def __init__(self, test, name, **kwargs):
        self.session = PtySession([program(name)], **kwargs)
        test.addCleanup(self.session.close)
        self.session.wait_raw(b"\x1b[?1004h")
        self.session.wait_lines(1)

    def __getattr__(self, name):
        return getattr(self.session, name)

    def type_and_wait(self, data, count):
        """Sends one input and waits for its report lines; returns them."""
        before = len(self.session.lines())
        self.session.send(data)
        return self.session.wait_lines(before + count)[before:]


class KeysTest(unittest.TestCase):
    def test_each_key_gives_its_down_and_up_records(self):
        for name in ("tamsel", "tamsel_nomouse"):
            run = Run(self, name)
            self.assertEqual(run.lines(), ["Old Mode 0x00000007"])
            expected = ["Old Mode 0x00000007"]
            for data, count, what in KEYS:
                with self.subTest(program=name, key=what):
                    got = run.type_and_wait(data, count)
                    self.assertEqual(got.count(PRESSED), count // 2, got)
                    self.assertEqual(got.count(RELEASED), count // 2, got)
                expected += [None] * count
            # A last key: nothing more than counted came before it.
            run.type_and_wait(b"z", 2)
            self.assertEqual(len(run.lines()), len(expected) + 2)
            self.assertIsNone(run.status, "the program ended early")

    def test_sequence_split_across_reads_is_one_key(self):
        # The ESC is read on its own; the rest follows within the wait, so
        # the whole is Up (2 records), not Escape, '[' and Shift+'A' (8).
        # A try where this test itself was slow to send the rest is no try.
        run = Run(self, "tamsel")
        for attempt in range(10):
            before = len(run.lines())
            sent = time.monotonic()
            target = run.bytes_read() + 1
            run.send(b"\x1b")
            while run.bytes_read() < target and time.monotonic() - sent < 1:
                time.sleep(0.0002)
            in_time = time.monotonic() - sent < 0.015
            run.send(b"[A")
            # A mouse press marks the end of the try's lines.
            run.send(b"\x1b[<0;1;1M\x1b[<0;1;1m")
            run.pump_until(lambda: "Mouse event: button up" in run.lines()[before:],
                           what="the marker")
            lines = run.lines()[before:]
            key_lines = lines[:lines.index("Mouse event: left button down")]
            if in_time:
                self.assertEqual(key_lines, [PRESSED, RELEASED])
                return
        self.skipTest("could not send the rest of a sequence within the wait")

    def test_101_reads_then_exit_0(self):
        run = Run(self, "tamsel")
        for i in range(101):
            run.type_and_wait(b"x", 2)
        self.assertEqual(run.wait_end(), ("exited", 0))
        self.assertEqual(len(run.lines()), 1 + 2 * 101)

    def test_burst_larger_than_the_buffers_loses_nothing(self):
        # 5000 bytes: more than the layer's byte buffer and record queue and
        # the terminal's own input buffer; about 80 reads of 128 records.
        run = Run(self, "tamsel_nomouse")
        run.send(b"a" * 5000)
        lines = run.wait_lines(1 + 10000, timeout=60)
        self.assertEqual(lines[1:], [PRESSED, RELEASED] * 5000)
        self.assertIsNone(run.status)


class SlowLinkTest(unittest.TestCase):
    """Over a slow link a sequence can arrive in pieces with a gap between
    them longer than a person's wait for Escape."""

    def test_sequence_split_by_a_gap_is_still_one_input(self):
        run = Run(self, "tamsel")
        # (first part, rest, the lines of the whole, what it is)
        cases = [
            (b"\x1b[", b"A", [PRESSED, RELEASED], "Up split after CSI"),
            (b"\x1bO", b"P", [PRESSED, RELEASED], "F1 split after SS3"),
            (b"\x1b[1;", b"5A", [PRESSED, PRESSED, RELEASED, RELEASED],
             "Ctrl+Up split in its parameters: Ctrl wraps Up"),
            (b"\x1b[<0;1", b"2;7M", ["Mouse event: left button down"], "a mouse press split"),
            (b"\x1b[<0;12;7", b"m", ["Mouse event: button up"], "a release split before its final"),
        ]
        for first, rest, lines, what in cases:
            with self.subTest(what):
                before = len(run.lines())
                run.send_and_wait_read(first)
                time.sleep(0.1)  # the gap on the link
                run.send(rest)
                # A key marks the end of the case's lines.
                run.send_and_wait_read(b"z")
                got = run.wait_lines(before + len(lines) + 2)[before:]
                self.assertEqual(got, lines + [PRESSED, RELEASED])

    def test_a_lone_escape_is_still_the_escape_key(self):
        run = Run(self, "tamsel")
        before = len(run.lines())
        # Escape is reported once nothing followed it within the wait; '['
        # typed after that is a key of its own, not Alt+[.
        self.assertEqual(run.type_and_wait(b"\x1b", 2), [PRESSED, RELEASED])
        run.send(b"[")
        self.assertEqual(run.wait_lines(before + 4)[before:], [PRESSED, RELEASED] * 2)
        run.send_and_wait_read(b"z")
        self.assertEqual(run.wait_lines(before + 6)[before:], [PRESSED, RELEASED] * 3)


class LongSequenceTest(unittest.TestCase):
    """A sequence too long to hold is thrown away to its end, but a pause
    ends it: what is typed after the pause is input."""

    def test_keys_after_a_pause_are_reported(self):
        # (the long input, the lines it gives, what is typed after the pause,
        # how many keys that is, what it is)
        cases = [
            (b"\x1b]" + b"t" * 10000, [], b"hello", 5, "an OSC with no terminator: a reply, silent"),
            (b"\x1b[" + b"1;" * 150, [PRESSED, RELEASED], b"12;x", 4,
             "a CSI with no final byte: one unknown key"),
        ]
        for long_input, long_lines, typed, keys, what in cases:
            with self.subTest(what):
                run = Run(self, "tamsel_nomouse")
                before = len(run.lines())
                run.send_and_wait_read(long_input)
                time.sleep(1)  # the person types a second later
                run.send(typed)
                # Digits and ';' are keys, and the letter is not eaten as a
                # final byte; a last key shows nothing else came.
                run.send_and_wait_read(b"z")
                count = len(long_lines) + 2 * keys + 2
                got = run.wait_lines(before + count)[before:]
                self.assertEqual(got, long_lines + [PRESSED, RELEASED] * (keys + 1))


class MouseTest(unittest.TestCase):
    def test_tamsel_reports_mouse_actions(self):
        run = Run(self, "tamsel")
        self.assertEqual(modes_turned_on(run.output), MOUSE_MODES)
        for data, line in MOUSE:
            with self.subTest(report=data):
                self.assertEqual(run.type_and_wait(data, 1), [line])

    def test_nomouse_takes_mouse_reports_in_silence(self):
        run = Run(self, "tamsel_nomouse")
        self.assertEqual(modes_turned_on(run.output), [1004, 2004])
        run.send_and_wait_read(b"".join(data for data, _ in MOUSE))
        # The reports made no records and no stray keys: the next key is the
        # first thing reported, and the program is still reading.
        self.assertEqual(run.type_and_wait(b"k", 2), [PRESSED, RELEASED])
        self.assertEqual(run.lines(), ["Old Mode 0x00000007", PRESSED, RELEASED])
        self.assertIsNone(run.status)


class ResizeTest(unittest.TestCase):
    def test_window_changes_give_resize_records(self):
        for name in ("tamsel", "tamsel_nomouse"):
            with self.subTest(program=name):
                run = Run(self, name, size=(80, 24))
                set_window_size(run.master, 100, 30)
                self.assertEqual(run.type_and_wait(b"", 2), [
                    "Resize event", "Console screen buffer is 100 columns by 30 rows."])
                # A SIGWINCH with the size unchanged reports nothing.
                run.kill(signal.SIGWINCH)
                self.assertEqual(run.type_and_wait(b"k", 2), [PRESSED, RELEASED])
                set_window_size(run.master, 132, 43)
                self.assertEqual(run.type_and_wait(b"", 2), [
                    "Resize event", "Console screen buffer is 132 columns by 43 rows."])
                self.assertEqual(run.lines().count("Resize event"), 2)


    def test_window_changes_without_sigwinch(self):
        # Not the controlling terminal (as under setsid): the kernel sends no
        # SIGWINCH to the program, and each change is still reported once.
        for name in ("tamsel", "tamsel_nomouse"):
            with self.subTest(program=name):
                run = Run(self, name, size=(80, 24), controlling=False)
                set_window_size(run.master, 100, 30)
                self.assertEqual(run.type_and_wait(b"", 2), [
                    "Resize event", "Console screen buffer is 100 columns by 30 rows."])
                self.assertEqual(run.type_and_wait(b"k", 2), [PRESSED, RELEASED])
                set_window_size(run.master, 90, 20)
                self.assertEqual(run.type_and_wait(b"", 2), [
                    "Resize event", "Console screen buffer is 90 columns by 20 rows."])
                time.sleep(0.6)  # a few of the reader's looks at the size
                self.assertEqual(run.type_and_wait(b"k", 2), [PRESSED, RELEASED])
                self.assertEqual(run.lines().count("Resize event"), 2)


class DumbTerminalTest(unittest.TestCase):
    def test_no_control_sequence_is_written(self):
        # TERM=dumb: the terminal understands none, so none is sent, neither
        # for the run nor at its end; keys are reported as anywhere else.
        for name in ("tamsel", "tamsel_nomouse"):
            with self.subTest(program=name):
                session = PtySession([program(name)], env={"TERM": "dumb"})
                self.addCleanup(session.close)
                session.wait_raw()
                session.wait_lines(1)
                session.send(b"a")
                self.assertEqual(session.wait_lines(3)[1:], [PRESSED, RELEASED])
                session.kill(signal.SIGTERM)
                self.assertEqual(session.wait_end(), ("signaled", signal.SIGTERM))
                self.assertNotIn(b"\x1b", session.output)
                self.assertEqual(session.termios_now(), session.termios_before)


class FocusTest(unittest.TestCase):
    def test_focus_reports_are_records_of_their_own(self):
        # Focus in and out are two reads with nothing written: 99 keys then
        # make the 101 reads.
        run = Run(self, "tamsel")
        for report in (b"\x1b[I", b"\x1b[O"):
            run.send_and_wait_read(report)
        for i in range(99):
            run.type_and_wait(b"x", 2)
        self.assertEqual(run.wait_end(), ("exited", 0))
        self.assertEqual(run.lines(), ["Old Mode 0x00000007"] + [PRESSED, RELEASED] * 99)


if __name__ == "__main__":
    main()
