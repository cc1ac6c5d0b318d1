"""The keyboard questions the layer asks a terminal, on pseudo-terminals whose
other side the test plays: what each kind of terminal gets turned on, the
true key events that follow, keys typed before the answers, answers that come
too late, and the stop and continue.

Terminals: one that speaks the kitty keyboard protocol, one that knows
win32-input-mode, one that answers only the device attributes (as xterm and
tmux 3.3 do, with or without DECRQM), one that answers nothing.
"""

import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from answering_terminal import (KEYBOARD_QUERIES, KITTY_POP, KITTY_PUSH, MODE_NOT_RECOGNIZED,  # noqa: E402
                                MODE_PERMANENTLY_SET, MODE_RESET, SAVE_CURSOR,
                                TERMINAL_CONTROL, WIN32_OFF, WIN32_ON, AnsweringTerminal,
                                kitty_terminal, win32_terminal)
from pty_session import PtySession  # noqa: E402
from unittest_main import main, program  # noqa: E402

PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"
KITTY_QUERY = b"\x1b[?u"
# A click that marks the end of what came before it; each on a cell of its
# own, so that no two make a double click.
MARKER_LINES = ["Mouse event: left button down", "Mouse event: button up"]
CLICK_PRESS = re.compile(rb"\x1b\[<0;\d+;\d+M")
clicks = 0


def marker():
    global clicks
    clicks += 1
    return b"\x1b[<0;%d;1M\x1b[<0;%d;1m" % (clicks, clicks)
# Longer than the layer's wait for the answers (kDetectWaitMs, 1 s).
PAST_THE_WAIT = 3.0


def assert_cursor_saved_before_each_flags_question(test, output):
    """Some terminals take the flags question for "restore cursor": the
    cursor is saved just before it, every time it is asked."""
    test.assertGreaterEqual(output.count(KITTY_QUERY), 1)
    test.assertEqual(output.count(SAVE_CURSOR + KITTY_QUERY), output.count(KITTY_QUERY))


def keyboard_sequences(output):
    """What the program wrote after its questions that turns a keyboard
    protocol on or off, or asks the kitty flags, in order."""
    after = output.split(KEYBOARD_QUERIES, 1)[1]
    wanted = (KITTY_PUSH, KITTY_POP, KITTY_QUERY, WIN32_ON, WIN32_OFF)
    return [m.group(0) for m in TERMINAL_CONTROL.finditer(after) if m.group(0) in wanted]


class Run:
    """tamsel on a terminal that answers as given."""

    def __init__(self, test, terminal, name="tamsel"):
        self.terminal = terminal
        self.session = PtySession([program(name)], terminal=terminal)
        test.addCleanup(self.session.close)
        self.session.wait_raw(b"\x1b[?1004h")
        self.session.wait_lines(1)
        self.session.pump_until(lambda: KEYBOARD_QUERIES in self.session.output, what="the questions")

    def __getattr__(self, name):
        return getattr(self.session, name)

    def wait_keyboard_on(self):
        self.session.pump_until(self.terminal.is_keyboard_on, what="the keyboard protocol on")

    def lines_of(self, data):
        """The report lines the input makes, and nothing after: a click
        follows it, and the lines before the click's are the input's. The
        input's own clicks are counted, so that the wait is for the last."""
        before = len(self.session.lines())
        clicks = len(CLICK_PRESS.findall(data)) + 1
        self.session.send(data + marker())

        def after_the_click():
            lines = self.session.lines()[before:]
            return lines[-2:] == MARKER_LINES and lines.count(MARKER_LINES[0]) == clicks
        self.session.pump_until(after_the_click, what="the click after %r" % data)
        return self.session.lines()[before:-2]

    def end(self):
        self.session.kill(signal.SIGTERM)
        self.session.wait_end()


class WhatIsTurnedOnTest(unittest.TestCase):
    def test_each_terminal_gets_what_its_answers_allow(self):
        # (terminal, what the program sends after its questions, to the end)
        cases = [
            ("kitty keyboard protocol", kitty_terminal,
             [KITTY_PUSH, KITTY_QUERY, KITTY_POP]),
            ("win32-input-mode, off", win32_terminal, [WIN32_ON, WIN32_OFF]),
            ("win32-input-mode and kitty flags: win32-input-mode",
             lambda: AnsweringTerminal(kitty=31, win32=MODE_RESET), [WIN32_ON, WIN32_OFF]),
            ("win32-input-mode on for good: nothing to turn on or off",
             lambda: AnsweringTerminal(kitty=31, win32=MODE_PERMANENTLY_SET), []),
            ("device attributes only", AnsweringTerminal, []),
            ("DECRQM, not win32-input-mode, no kitty flags (xterm)",
             lambda: AnsweringTerminal(win32=MODE_NOT_RECOGNIZED), []),
            ("no answer at all", None, []),
        ]
        for what, make_terminal, sent in cases:
            with self.subTest(what):
                terminal = make_terminal() if make_terminal else None
                run = Run(self, terminal)
                # Keys are reported from the start, answered or not.
                self.assertEqual(run.lines_of(b"a"), [PRESSED, RELEASED])
                run.end()
                self.assertEqual(run.output.count(KEYBOARD_QUERIES), 1)
                self.assertEqual(keyboard_sequences(run.output), sent)
                assert_cursor_saved_before_each_flags_question(self, run.output)
                if terminal is not None:
                    self.assertTrue(terminal.is_as_found())
                self.assertEqual(run.termios_now(), run.termios_before)

    def test_the_flags_read_back_decide_how_keys_are_read(self):
        # A terminal that grants only disambiguation: its keys are strokes,
        # a down and an up record each, as from any terminal.
        run = Run(self, AnsweringTerminal(kitty=1))
        run.wait_keyboard_on()
        self.assertEqual(run.terminal.stack, [1])
        cases = [
            (b"\x1b[27u", [PRESSED, RELEASED], "Escape"),
            (b"\x1b[97;5u", [PRESSED, PRESSED, RELEASED, RELEASED], "Ctrl+a, in Ctrl's records"),
        ]
        for data, lines, what in cases:
            with self.subTest(what):
                self.assertEqual(run.lines_of(data), lines)


class TrueKeyEventsTest(unittest.TestCase):
    """Needs the parser's decoding of key events."""

    def test_kitty_key_reports_are_one_event_each(self):
        run = Run(self, kitty_terminal())
        run.wait_keyboard_on()
        # (bytes, lines, what): the forms kitty itself sends with all five flags.
        cases = [
            (b"\x1b[97;1:1u", [PRESSED], "a pressed, the event given"),
            (b"\x1b[97;;97u", [PRESSED], "a pressed, with its text"),
            (b"\x1b[97;1:2;97u", [PRESSED], "a repeated"),
            (b"\x1b[97;1:3u", [RELEASED], "a released"),
            (b"\x1b[57441u", [PRESSED], "left Shift alone"),
            (b"\x1b[97:65;2;65u", [PRESSED], "Shift+a: no Shift records around it"),
            (b"\x1b[97:65;2:3u", [RELEASED], "Shift+a released"),
            (b"\x1b[57441;2:3u", [RELEASED], "left Shift released"),
            (b"\x1b[57442u", [PRESSED], "left Ctrl alone"),
            (b"\x1b[57442;5:3u", [RELEASED], "left Ctrl released"),
            (b"\x1b[13u", [PRESSED], "Enter"),
            (b"\x1b[13;1:3u", [RELEASED], "Enter released"),
            (b"\x1b[A", [PRESSED], "Up"),
            (b"\x1b[1;1:3A", [RELEASED], "Up released"),
            (b"\x1b[15~", [PRESSED], "F5"),
            (b"\x1b[15;1:3~", [RELEASED], "F5 released"),
        ]
        for data, lines, what in cases:
            with self.subTest(what):
                self.assertEqual(run.lines_of(data), lines)

    def test_win32_input_mode_keys_are_one_record_each(self):
        run = Run(self, win32_terminal())
        run.wait_keyboard_on()
        cases = [
            (b"\x1b[65;30;97;1;0;1_", [PRESSED], "a down"),
            (b"\x1b[65;30;97;0;0;1_", [RELEASED], "a up"),
            (b"\x1b[16;42;0;1;16;1_", [PRESSED], "Shift alone, down"),
            (b"\x1b[65;30;65;1;16;1_", [PRESSED], "A with Shift held: no Shift records around it"),
            (b"\x1b[65;30;97_", [RELEASED], "a up, the fields after left out"),
            (b"\x1b[16;42;0;0;0;1_", [RELEASED], "Shift up"),
        ]
        for data, lines, what in cases:
            with self.subTest(what):
                self.assertEqual(run.lines_of(data), lines)


class AnswersInTheStreamTest(unittest.TestCase):
    def test_keys_typed_before_and_among_the_answers_stay_in_order(self):
        terminal = kitty_terminal(held=True)
        run = Run(self, terminal)
        # Before any answer: a key, a click, a key.
        self.assertEqual(run.lines_of(b"a" + marker() + b"b"), [PRESSED, RELEASED] + MARKER_LINES +
                         [PRESSED, RELEASED])
        # The answers come between two keys, in one piece.
        answers = terminal.take_held()
        self.assertEqual(run.lines_of(b"c" + answers + b"d"), [PRESSED, RELEASED] * 2)
        terminal.release()
        run.wait_keyboard_on()
        self.assertEqual(run.lines(), ["Old Mode 0x00000007"] + [PRESSED, RELEASED] + MARKER_LINES +
                         [PRESSED, RELEASED] + MARKER_LINES + [PRESSED, RELEASED] * 2 + MARKER_LINES)
        # Once the flags are read back, kitty's own key reports: a press and
        # a release (a stroke and nothing before the parser reads events).
        self.assertEqual(run.lines_of(b"\x1b[101;;101u\x1b[101;1:3u"), [PRESSED, RELEASED])
        run.end()
        self.assertEqual(keyboard_sequences(run.output), [KITTY_PUSH, KITTY_QUERY, KITTY_POP])

    def test_answers_after_the_wait_make_no_records_and_turn_nothing_on(self):
        for what, make_terminal in (("kitty", kitty_terminal), ("win32", win32_terminal)):
            with self.subTest(what):
                terminal = make_terminal(held=True)
                run = Run(self, terminal)
                self.assertEqual(run.lines_of(b"a"), [PRESSED, RELEASED])
                time.sleep(PAST_THE_WAIT)
                answers = terminal.take_held()
                self.assertIn(b"\x1b[?62;22c", answers)
                # The answers come, then a key: the key's lines only.
                self.assertEqual(run.lines_of(answers + b"b"), [PRESSED, RELEASED])
                self.assertEqual(keyboard_sequences(run.output), [])
                run.end()
                self.assertEqual(keyboard_sequences(run.output), [])
                self.assertTrue(terminal.is_as_found())


class StopAndContinueTest(unittest.TestCase):
    def test_stop_turns_the_keyboard_protocol_off_and_continue_on_again(self):
        # (terminal, what goes on after the continue, a true key event)
        cases = [
            ("kitty", kitty_terminal, KITTY_PUSH + SAVE_CURSOR + KITTY_QUERY, b"\x1b[97;1:1u"),
            ("win32", win32_terminal, WIN32_ON, b"\x1b[65;30;97;1;0;1_"),
        ]
        for what, make_terminal, turned_on, key_down in cases:
            with self.subTest(what):
                run = Run(self, make_terminal())
                run.wait_keyboard_on()
                for _ in range(2):
                    run.kill(signal.SIGTSTP)
                    run.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
                    run.pump_until(run.terminal.is_as_found, what="the keyboard as found")
                    self.assertEqual(run.termios_now(), run.termios_before)
                    before = run.output.count(turned_on)
                    run.kill(signal.SIGCONT)
                    run.pump_until(lambda: run.output.count(turned_on) > before,
                                   what="the keyboard protocol on again")
                    run.wait_keyboard_on()
                    # Needs the parser's decoding of key events.
                    self.assertEqual(run.lines_of(key_down), [PRESSED])
                # Asked once: the answers found at the start still hold.
                self.assertEqual(run.output.count(KEYBOARD_QUERIES), 1)
                run.end()
                # The first question and the read-back after each push.
                assert_cursor_saved_before_each_flags_question(self, run.output)
                self.assertTrue(run.terminal.is_as_found())

    def test_stop_within_the_wait_asks_again_after_the_continue(self):
        # The answers come while the stop's drain reads, which throws them
        # away: the questions go out again after the continue, and what their
        # new answers allow goes on. (terminal, a true key event)
        cases = [
            ("kitty", kitty_terminal, b"\x1b[97;1:1u"),
            ("win32", win32_terminal, b"\x1b[65;30;97;1;0;1_"),
        ]
        for what, make_terminal, key_down in cases:
            with self.subTest(what):
                terminal = make_terminal(held=True)
                run = Run(self, terminal)
                run.kill(signal.SIGTSTP)
                terminal.release()
                run.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
                run.kill(signal.SIGCONT)
                run.wait_keyboard_on()
                self.assertEqual(run.output.count(KEYBOARD_QUERIES), 2)
                self.assertEqual(run.lines_of(key_down), [PRESSED])
                run.end()
                assert_cursor_saved_before_each_flags_question(self, run.output)
                self.assertTrue(terminal.is_as_found())


if __name__ == "__main__":
    main()
