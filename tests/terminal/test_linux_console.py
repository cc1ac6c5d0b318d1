"""tamsel with TERM=linux on a pseudo-terminal whose other side plays the
Linux console: the bytes its keyboard sends for each key, as read from a
console under QEMU (scripts/try-linux-console.sh), and its answer to the
device attributes question, "CSI ? 6 c", the only question it answers."""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from answering_terminal import AnsweringTerminal  # noqa: E402
from pty_session import PtySession  # noqa: E402
from unittest_main import main, program  # noqa: E402

CTRL = "vk=0x11(CONTROL) scan=0x1d char=U+0000 NUL state=0x0008(LEFT_CTRL)"
SHIFT = "vk=0x10(SHIFT) scan=0x2a char=U+0000 NUL state=0x0010(SHIFT)"
ALT = "vk=0x12(MENU) scan=0x38 char=U+0000 NUL state=0x0002(LEFT_ALT)"

# (what the console sends, the key as typed, the pressed records' fields).
# The console sends no modifier of its own on the editing keys, the arrows
# and the function keys (Shift+Up is Up, Ctrl+F1 is F1), Shift+F1 and
# Shift+F2 as F11 and F12, Shift+Tab as Tab, and nothing for Num Lock, Menu
# and a modifier alone; with Num Lock off the keypad's keys are the editing
# keys and the arrows, its 5 "CSI G", and its + - * / and Enter are the
# characters they type.
KEYS = [
    (b"a", "a", ["vk=0x41(A) scan=0x1e char=U+0061 'a' state=0x0000"]),
    (b"A", "Shift+A", [SHIFT, "vk=0x41(A) scan=0x1e char=U+0041 'A' state=0x0010(SHIFT)"]),
    (b"\x01", "Ctrl+A", [CTRL, "vk=0x41(A) scan=0x1e char=U+0001 SOH state=0x0008(LEFT_CTRL)"]),
    (b"\x1a", "Ctrl+Z", [CTRL, "vk=0x5a(Z) scan=0x2c char=U+001A SUB state=0x0008(LEFT_CTRL)"]),
    (b"\x1ba", "Alt+A", [ALT, "vk=0x41(A) scan=0x1e char=U+0061 'a' state=0x0002(LEFT_ALT)"]),
    (b"\x1b\x01", "Ctrl+Alt+A",
     [ALT, "vk=0x11(CONTROL) scan=0x1d char=U+0000 NUL state=0x000a(LEFT_CTRL|LEFT_ALT)",
      "vk=0x41(A) scan=0x1e char=U+0001 SOH state=0x000a(LEFT_CTRL|LEFT_ALT)"]),
    (b"\x1b[A", "Up (and Shift+Up, Ctrl+Up, Alt+Up, keypad 8)",
     ["vk=0x26(UP) scan=0x48 char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[D", "Left (and keypad 4)", ["vk=0x25(LEFT) scan=0x4b char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[[A", "F1 (and Ctrl+F1)", ["vk=0x70(F1) scan=0x3b char=U+0000 NUL state=0x0000"]),
    (b"\x1b[[E", "F5", ["vk=0x74(F5) scan=0x3f char=U+0000 NUL state=0x0000"]),
    (b"\x1b[17~", "F6", ["vk=0x75(F6) scan=0x40 char=U+0000 NUL state=0x0000"]),
    (b"\x1b[23~", "F11 (and Shift+F1)", ["vk=0x7a(F11) scan=0x57 char=U+0000 NUL state=0x0000"]),
    (b"\x1b[24~", "F12 (and Shift+F2)", ["vk=0x7b(F12) scan=0x58 char=U+0000 NUL state=0x0000"]),
    (b"\x1b[1~", "Home (and keypad 7)", ["vk=0x24(HOME) scan=0x47 char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[4~", "End (and keypad 1)", ["vk=0x23(END) scan=0x4f char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[2~", "Insert (and keypad 0)", ["vk=0x2d(INSERT) scan=0x52 char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[3~", "Delete (and keypad .)", ["vk=0x2e(DELETE) scan=0x53 char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[6~", "PgDn (and keypad 3)", ["vk=0x22(NEXT) scan=0x51 char=U+0000 NUL state=0x0100(ENHANCED)"]),
    (b"\x1b[G", "keypad 5, Num Lock off", ["vk=0x0c(CLEAR) scan=0x4c char=U+0000 NUL state=0x0000"]),
    (b"*", "keypad *", [SHIFT, "vk=0x38(8) scan=0x09 char=U+002A '*' state=0x0010(SHIFT)"]),
    (b"\x1b[P", "Pause", ["vk=0x13(PAUSE) scan=0x45 char=U+0000 NUL state=0x0000"]),
    (b"\x1b", "Escape", ["vk=0x1b(ESCAPE) scan=0x01 char=U+001B ESC state=0x0000"]),
    (b"\t", "Tab (and Shift+Tab)", ["vk=0x09(TAB) scan=0x0f char=U+0009 TAB state=0x0000"]),
    (b"\x7f", "Backspace", ["vk=0x08(BACK) scan=0x0e char=U+0008 BS state=0x0000"]),
    (b"\r", "Enter (and keypad Enter)", ["vk=0x0d(RETURN) scan=0x1c char=U+000D CR state=0x0000"]),
]


class LinuxConsole(AnsweringTerminal):
    """Answers the device attributes as the Linux console does, and nothing
    else: no DECRQM, no kitty flags."""

    def _act(self, marker, params, intermediates, final):
        if final == b"c" and marker == b"" and params in (b"", b"0"):
            self.questions += 1
            self._answers += b"\x1b[?6c"


def pressed_fields(lines):
    """The fields of each pressed record, without the repeat count, the time
    and the read."""
    prefix = "Key event: key pressed  "
    return [line[len(prefix):line.index(" repeat=")] for line in lines if line.startswith(prefix)]


class Run:
    def __init__(self, test, name):
        self.terminal = LinuxConsole()
        self.session = PtySession([program(name), "--detail"], env={"TERM": "linux"},
                                  terminal=self.terminal)
        test.addCleanup(self.session.close)
        # "Old Mode" and the line of what was granted, written once the
        # console has answered.
        self.session.wait_lines(2)

    def __getattr__(self, name):
        return getattr(self.session, name)

    def type_key(self, data, records):
        before = len(self.session.lines())
        self.session.send(data)
        return self.session.wait_lines(before + records)[before:]


class LinuxConsoleTest(unittest.TestCase):
    def test_keys_as_the_console_sends_them(self):
        # The start line: the console's one answer, none on win32-input-mode,
        # and the reports turned on, though the console sends none of them.
        for name, mode, reports in (("tamsel", "18", "mouse|focus|paste"),
                                    ("tamsel_nomouse", "08", "focus|paste")):
            run = Run(self, name)
            self.assertRegex(run.lines()[1], r"^Mode 0x000000%s granted  console=terminal term=linux "
                             r"da=\\e\[\?6c win32-input-mode=no-answer reports=%s t=\d+\.\d{3}$"
                             % (mode, reports.replace("|", r"\|")))
            for data, key, fields in KEYS:
                with self.subTest(program=name, key=key):
                    got = run.type_key(data, 2 * len(fields))
                    self.assertEqual(pressed_fields(got), fields, got)
            self.assertIsNone(run.status, "the program ended early")

    def test_the_consoles_answer_at_the_end_does_not_reach_the_shell(self):
        # The ending asks the device attributes once more; the console's
        # short answer is read and thrown away, not left for the shell to
        # show as "?6c".
        run = Run(self, "tamsel")
        run.type_key(b"\x1b[[A", 2)
        run.kill(signal.SIGTERM)
        run.wait_end()
        self.assertEqual(run.terminal.questions, 2)
        self.assertEqual(run.next_reader_sees(), b"")
        self.assertEqual(run.termios_now(), run.termios_before)


if __name__ == "__main__":
    main()
