"""The console layer's calls one by one, on a pseudo-terminal, through
console_probe: the mode word read and set, refused words, the mode found put
back exactly, mouse and window records only with their bits, records not
taken kept for the next read, and ExitProcess."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import (KEYBOARD_QUERIES, KITTY_POP, KITTY_PUSH, PtySession,  # noqa: E402
                         TERMINAL_CONTROL, kitty_terminal, report_lines, set_window_size,
                         tracking_left_on)
from unittest_main import ARGS, main  # noqa: E402


class Probe:
    def __init__(self, test, **kwargs):
        if not ARGS.probe or not os.access(ARGS.probe, os.X_OK):
            test.skipTest("no console_probe given")
        self.session = PtySession([ARGS.probe], stdout="pipe", commands=True, **kwargs)
        test.addCleanup(self.session.close)

    def replies(self):
        return report_lines(self.session.piped)

    def call(self, command):
        """Runs one command; returns its reply line (and, for read, the
        record lines)."""
        before = len(self.replies())
        os.write(self.session.commands, command.encode() + b"\n")
        self.session.pump_until(lambda: len(self.replies()) > before, what="reply to " + command)
        reply = self.replies()[before]
        if not command.startswith("read"):
            return reply
        count = int(reply.split()[2])
        self.session.pump_until(lambda: len(self.replies()) >= before + 1 + count,
                                what="the records")
        return reply, self.replies()[before + 1:before + 1 + count]

    def __getattr__(self, name):
        return getattr(self.session, name)


def key_pair(vk, ch):
    return ["key down vk=0x%02x ch=0x%04x state=0x0000" % (vk, ch),
            "key up vk=0x%02x ch=0x%04x state=0x0000" % (vk, ch)]


class ModeWordTest(unittest.TestCase):
    def test_refused_words_change_nothing(self):
        probe = Probe(self)
        self.assertEqual(probe.call("get"), "get 1 0x00000007")
        for word in ("0x4", "0x5", "0x1c", "0x400", "0x80000018"):
            with self.subTest(mode=word):
                self.assertEqual(probe.call("set " + word), "set 0")
                self.assertEqual(probe.termios_now(), probe.termios_before)
                self.assertEqual(probe.call("get"), "get 1 0x00000007")
        self.assertEqual(probe.output, b"")

    def test_bits_without_terminal_meaning_read_back_and_the_found_mode_restores(self):
        probe = Probe(self)
        self.assertEqual(probe.call("get"), "get 1 0x00000007")
        self.assertEqual(probe.call("set 0x3f8"), "set 1")  # window, mouse and the rest
        self.assertEqual(probe.call("get"), "get 1 0x000003f8")
        self.assertTrue(probe.is_raw())
        self.assertEqual(tracking_left_on(probe.output), [1000, 1002, 1003, 1004, 1006, 2004])

        # The mouse bit goes: mouse tracking goes with it, focus and paste stay.
        self.assertEqual(probe.call("set 0x3e8"), "set 1")
        self.assertEqual(probe.call("get"), "get 1 0x000003e8")
        self.assertEqual(tracking_left_on(probe.output), [1004, 2004])

        # Line input back on: cooked, no reports.
        self.assertEqual(probe.call("set 0x3"), "set 1")
        self.assertEqual(probe.call("get"), "get 1 0x00000003")
        self.assertFalse(probe.is_raw())
        self.assertEqual(tracking_left_on(probe.output), [])

        self.assertEqual(probe.call("set 0x18"), "set 1")
        self.assertEqual(probe.call("set 0x7"), "set 1")
        self.assertEqual(probe.termios_now(), probe.termios_before)
        self.assertEqual(tracking_left_on(probe.output), [])
        self.assertEqual(probe.call("get"), "get 1 0x00000007")

    def test_the_keyboard_flags_go_with_raw_input_and_come_back_unasked(self):
        probe = Probe(self, terminal=kitty_terminal())
        self.assertEqual(probe.call("set 0x18"), "set 1")
        # The answers are read with the key after them.
        probe.pump_until(lambda: KEYBOARD_QUERIES in probe.output, what="the questions")
        probe.send(b"k")
        self.assertEqual(probe.call("read 128"), ("read 1 2", key_pair(0x4b, 0x6b)))
        probe.pump_until(lambda: probe.terminal.stack == [31], what="the flags pushed")
        self.assertEqual(probe.call("set 0x3"), "set 1")  # line input: the flags popped
        probe.pump_until(lambda: probe.terminal.stack == [], what="the flags popped")
        self.assertEqual(probe.call("set 0x18"), "set 1")  # raw again: pushed, not asked again
        probe.pump_until(lambda: probe.terminal.stack == [31], what="the flags pushed again")
        os.write(probe.commands, b"exit 0\n")
        self.assertEqual(probe.wait_end(), ("exited", 0))
        probe.pump_until(probe.terminal.is_as_found, what="the keyboard as found")
        self.assertEqual(probe.output.count(KEYBOARD_QUERIES), 1)
        after = probe.output.split(KEYBOARD_QUERIES, 1)[1]
        self.assertEqual([m.group(0) for m in TERMINAL_CONTROL.finditer(after)
                          if m.group(0) in (KITTY_PUSH, KITTY_POP)], [KITTY_PUSH, KITTY_POP] * 2)

    def test_exit_process_puts_the_terminal_back(self):
        probe = Probe(self)
        self.assertEqual(probe.call("set 0x18"), "set 1")
        os.write(probe.commands, b"exit 3\n")
        self.assertEqual(probe.wait_end(), ("exited", 3))
        self.assertEqual(probe.termios_now(), probe.termios_before)
        self.assertEqual(tracking_left_on(probe.output), [])


class RecordsTest(unittest.TestCase):
    def test_records_not_taken_wait_for_the_next_read(self):
        probe = Probe(self)
        probe.call("set 0x18")
        probe.send(b"abc")
        self.assertEqual(probe.call("read 3"), ("read 1 3", key_pair(0x41, 0x61) + key_pair(0x42, 0x62)[:1]))
        self.assertEqual(probe.call("read 128"), ("read 1 3", key_pair(0x42, 0x62)[1:] + key_pair(0x43, 0x63)))

    def test_raw_keys_arrive_as_typed(self):
        probe = Probe(self)
        probe.call("set 0x18")
        probe.send(b"\r")
        self.assertEqual(probe.call("read 128"), ("read 1 2", key_pair(0x0d, 0x0d)))
        probe.send(b"\x13")  # Ctrl+S, inside Ctrl's own down and up
        reply, records = probe.call("read 128")
        self.assertEqual(records[1], "key down vk=0x53 ch=0x0013 state=0x0008")

    def test_mouse_records_only_with_the_mouse_bit(self):
        probe = Probe(self)
        probe.call("set 0x18")
        probe.send(b"\x1b[<0;10;5M")
        self.assertEqual(probe.call("read 128"),
                         ("read 1 1", ["mouse 9,4 buttons=0x00000001 flags=0x0"]))
        probe.call("set 0x8")
        probe.send(b"\x1b[<0;10;5mk")
        self.assertEqual(probe.call("read 128"), ("read 1 2", key_pair(0x4b, 0x6b)))

    def test_size_records_only_with_the_window_bit(self):
        probe = Probe(self)
        probe.call("set 0x10")
        set_window_size(probe.master, 100, 30)
        probe.send(b"k")
        self.assertEqual(probe.call("read 128"), ("read 1 2", key_pair(0x4b, 0x6b)))
        probe.call("set 0x18")
        set_window_size(probe.master, 120, 40)
        self.assertEqual(probe.call("read 128"), ("read 1 1", ["size 120x40"]))

    def test_focus_reports(self):
        probe = Probe(self)
        probe.call("set 0x8")
        probe.send(b"\x1b[I\x1b[O")
        self.assertEqual(probe.call("read 128"), ("read 1 2", ["focus 1", "focus 0"]))


if __name__ == "__main__":
    main("probe")
