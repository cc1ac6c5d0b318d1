"""Where each record came from, in the detail and JSON views on a
pseudo-terminal: the protocol (via), the bytes, and the records the layer
made up around what the terminal sent (synthesized)."""

import json
import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from answering_terminal import MODE_NOT_RECOGNIZED, MODE_RESET, AnsweringTerminal, kitty_terminal  # noqa: E402
from pty_session import PtySession, set_window_size  # noqa: E402
from unittest_main import main, program  # noqa: E402

RESIZE = (90, 33)

# (what is sent, or RESIZE; via; each record's line start and whether it is
# synthesized), each sent as a read of its own. On a terminal that grants
# nothing, so keys come in its own encoding.
LEGACY_CASES = [
    (b"a", "text", [("Key event: key pressed  vk=0x41", False), ("Key event: key released  vk=0x41", True)]),
    (b"A", "text", [("Key event: key pressed  vk=0x10", True), ("Key event: key pressed  vk=0x41", False),
                    ("Key event: key released  vk=0x41", True), ("Key event: key released  vk=0x10", True)]),
    (b"\x1b[1;5A", "csi", [("Key event: key pressed  vk=0x11", True), ("Key event: key pressed  vk=0x26", False),
                           ("Key event: key released  vk=0x26", True), ("Key event: key released  vk=0x11", True)]),
    (b"\x1b[15~", "csi", [("Key event: key pressed  vk=0x74", False), ("Key event: key released  vk=0x74", True)]),
    (b"\x1bOp", "ss3", [("Key event: key pressed  vk=0x60", False), ("Key event: key released  vk=0x60", True)]),
    (b"\x1bOM", "ss3", [("Key event: key pressed  vk=0x0d", False), ("Key event: key released  vk=0x0d", True)]),
    # modifyOtherKeys and the Linux console's F1 are control sequences too.
    (b"\x1b[27;5;9~", "csi", [("Key event: key pressed  vk=0x11", True), ("Key event: key pressed  vk=0x09", False),
                              ("Key event: key released  vk=0x09", True), ("Key event: key released  vk=0x11", True)]),
    (b"\x1b[[A", "csi", [("Key event: key pressed  vk=0x70", False), ("Key event: key released  vk=0x70", True)]),
    (b"\x1b[65;30;97;1;0;1_", "win32-input-mode", [("Key event: key pressed  vk=0x41", False)]),
    (b"\x1b[<0;10;5M", "sgr-mouse", [("Mouse event: left button down  x=9 y=4", False)]),
    (b"\x1b[<0;10;5m", "sgr-mouse", [("Mouse event: button up  x=9 y=4 buttons=0x00000000", False)]),
    (b"\x1b[<64;10;5M", "sgr-mouse", [("Mouse event: vertical mouse wheel  x=9 y=4 buttons=0x00780000", False)]),
    (b"\x1b[M #%", "x10-mouse", [("Mouse event: left button down  x=2 y=4", False)]),
    (b"\x1b[32;3;4M", "urxvt-mouse", [("Mouse event: left button down  x=2 y=3", False)]),
    (b"\x1b[I", "focus", [("Focus event: set", False)]),
    # A character beyond the BMP: its second half is made up.
    ("\U0001F600".encode(), "text", [("Key event: key pressed  vk=0x00 scan=0x00 char=U+D83D", False),
                                     ("Key event: key released  vk=0x00 scan=0x00 char=U+D83D", True),
                                     ("Key event: key pressed  vk=0x00 scan=0x00 char=U+DE00", True),
                                     ("Key event: key released  vk=0x00 scan=0x00 char=U+DE00", True)]),
    (RESIZE, "size", [("Resize event  cols=90 rows=33", None)]),
]

# On a terminal that grants the kitty flags: true key events, none made up.
KITTY_CASES = [
    (b"\x1b[57441;2u", "kitty", [("Key event: key pressed  vk=0x10(SHIFT) scan=0x2a", False)]),
    (b"\x1b[97;2u", "kitty", [("Key event: key pressed  vk=0x41(A) scan=0x1e char=U+0041", False)]),
    (b"\x1b[97;2:2u", "kitty", [("Key event: key pressed  vk=0x41(A) scan=0x1e char=U+0041", False)]),
    (b"\x1b[97;2:3u", "kitty", [("Key event: key released  vk=0x41(A) scan=0x1e", False)]),
    (b"\x1b[57441;1:3u", "kitty", [("Key event: key released  vk=0x10(SHIFT) scan=0x2a", False)]),
]


def unescape(text):
    """The bytes a detail view's escaped bytes= value stands for."""
    named = {"e": 0x1b, "r": 0x0d, "n": 0x0a, "t": 0x09, "\\": 0x5c}
    out = bytearray()
    i = 0
    while i < len(text):
        if text[i] != "\\":
            out.append(ord(text[i]))
            i += 1
        elif text[i + 1] == "x":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(named[text[i + 1]])
            i += 2
    return bytes(out)


def run_view(test, option, cases, terminal):
    """The report lines of a run with the option, each case one read."""
    session = PtySession([program("tamsel"), option], stdout="file", terminal=terminal)
    test.addCleanup(session.close)
    session.wait_raw(b"\x1b[?1004h")
    if terminal is not None:
        session.pump_until(terminal.is_keyboard_on, what="the keyboard protocol on")
    # A view starts reading once the terminal's answers are in (or their wait
    # is over) and its start line is written.
    session.pump_until(lambda: any(" granted  " in line or line.startswith('{"type":"start"')
                                   for line in session.file_lines()), what="the start line")
    for data, _, _ in cases:
        if data == RESIZE:
            set_window_size(session.master, *RESIZE)
            session.pump_until(lambda: any("cols=%d " % RESIZE[0] in line or '"cols":%d,' % RESIZE[0] in line
                                           for line in session.file_lines()), what="the size lines")
        else:
            session.send_and_wait_read(data)
    # A last key, whose lines come after all the others: once they are
    # written, so are the cases'.
    session.send(b"z")
    session.pump_until(lambda: any("U+007A" in line or '"char":122' in line for line in session.file_lines()),
                       what="the last key's lines")
    session.kill(signal.SIGTERM)
    session.wait_end()
    return session.file_lines()


class RecordFactsTest(unittest.TestCase):
    def check_views(self, cases, terminal_maker):
        detail = run_view(self, "--detail", cases, terminal_maker())
        objects = [json.loads(line) for line in run_view(self, "--json", cases, terminal_maker())]
        first_read = min(o["read"] for o in objects if "read" in o)
        for step, (data, via, records) in enumerate(cases):
            read = first_read + step
            with self.subTest(data=data):
                lines = [line for line in detail if line.endswith(" read=%d" % read)]
                found = [o for o in objects if o.get("read") == read]
                self.assertEqual(len(lines), len(records), lines)
                self.assertEqual(len(found), len(records), found)
                for line, obj, (start, synthesized) in zip(lines, found, records):
                    self.assertTrue(line.startswith(start), (line, start))
                    # The JSON line is the default view's, which the detail
                    # line starts with; focus has none.
                    if obj["line"] is None:
                        self.assertTrue(line.startswith("Focus event: "), line)
                    else:
                        self.assertTrue(line.startswith(obj["line"].split("\n")[0]), (line, obj["line"]))
                    self.assertIn(" via=%s " % via, line)
                    self.assertEqual(obj["via"], via)
                    if synthesized is None:
                        # Not from bytes: no bytes and no synthesized.
                        self.assertNotIn("bytes=", line)
                        self.assertNotIn("bytes", obj)
                        continue
                    # Escaped, one word, and marked only where made up.
                    fields = line.split("  ", 1)[1].split(" ")
                    escaped = [f[len("bytes="):] for f in fields if f.startswith("bytes=")]
                    self.assertEqual(len(escaped), 1, line)
                    self.assertEqual(unescape(escaped[0]), data, line)
                    self.assertTrue(escaped[0].isprintable() and escaped[0].isascii(), line)
                    self.assertEqual("synthesized" in fields, synthesized, line)
                    self.assertEqual(obj["bytes"], data.hex())
                    self.assertEqual(obj["synthesized"], synthesized)

    def test_keys_mouse_focus_and_size_on_a_legacy_terminal(self):
        self.check_views(LEGACY_CASES, lambda: None)

    def test_kitty_key_events_are_as_sent(self):
        self.check_views(KITTY_CASES, lambda: AnsweringTerminal(kitty=31))


# What the start line says the terminal granted: (name, the terminal, TERM,
# the detail line's fields after the kind, the JSON "terminal" object's).
MOUSE_FOCUS_PASTE = ["mouse", "focus", "paste"]
START_CASES = [
    ("kitty flags, fewer granted than pushed", lambda: AnsweringTerminal(kitty=27, win32=MODE_NOT_RECOGNIZED),
     "xterm-kitty",
     "term=xterm-kitty da=\\e[?62;22c win32-input-mode=not-recognized "
     "kitty-flags=0x1b(DISAMBIGUATE|EVENT_TYPES|ALL_KEYS_AS_ESCAPES|ASSOCIATED_TEXT) "
     "reports=mouse|focus|paste|kitty-keyboard",
     {"device_attributes": "\x1b[?62;22c", "win32_input_mode": "not-recognized", "kitty_flags": 27,
      "reports": MOUSE_FOCUS_PASTE + ["kitty-keyboard"]}),
    ("win32-input-mode known and off", lambda: AnsweringTerminal(win32=MODE_RESET), "xterm-256color",
     "term=xterm-256color da=\\e[?62;22c win32-input-mode=reset reports=mouse|focus|paste|win32-input-mode",
     {"device_attributes": "\x1b[?62;22c", "win32_input_mode": "reset", "kitty_flags": None,
      "reports": MOUSE_FOCUS_PASTE + ["win32-input-mode"]}),
    ("no answer at all", lambda: None, "xterm",
     "term=xterm da=none win32-input-mode=no-answer reports=mouse|focus|paste",
     {"device_attributes": None, "win32_input_mode": None, "kitty_flags": None, "reports": MOUSE_FOCUS_PASTE}),
    ("nothing asked", lambda: None, "dumb", "term=dumb reports=none",
     {"asked": False, "device_attributes": None, "reports": []}),
]


class StartFactsTest(unittest.TestCase):
    def start_line(self, option, terminal, term):
        """The start line of a run, and the lines of a key typed before the
        terminal's answers came (the reads begin only after them)."""
        session = PtySession([program("tamsel"), option], stdout="file", terminal=terminal, env={"TERM": term})
        self.addCleanup(session.close)
        session.wait_raw()
        session.send(b"x")
        session.pump_until(lambda: any("U+0078" in line or '"char":120' in line for line in session.file_lines()),
                           what="the key's lines")
        session.kill(signal.SIGTERM)
        session.wait_end()
        lines = session.file_lines()
        start = lines[1] if option == "--detail" else lines[0]
        keys = [line for line in lines if "U+0078" in line or '"char":120' in line]
        return start, keys

    def test_what_the_terminal_granted(self):
        for name, terminal_maker, term, detail, granted in START_CASES:
            with self.subTest(name):
                start, keys = self.start_line("--detail", terminal_maker(), term)
                self.assertRegex(start, r"^Mode 0x00000018 granted  console=terminal %s t=\d+\.\d{3}$"
                                 % re.escape(detail))
                self.assertEqual(len(keys), 2, keys)
                self.assertTrue(all(line.endswith(" read=1") for line in keys), keys)

                start, keys = self.start_line("--json", terminal_maker(), term)
                obj = json.loads(start)
                self.assertEqual(obj["type"], "start")
                self.assertEqual(obj["terminal"]["kind"], "terminal")
                self.assertEqual(obj["terminal"]["term"], term)
                for key, value in granted.items():
                    self.assertEqual(obj["terminal"][key], value, key)
                self.assertEqual([json.loads(line)["read"] for line in keys], [1, 1])

    def test_a_stop_while_the_answers_are_awaited(self):
        # Stopped just after the questions, continued: the start line says
        # what is on once the continue has turned the reports on again, not
        # the nothing the stop left.
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                terminal = kitty_terminal()
                session = PtySession([program("tamsel"), "--detail"], stdout="file", terminal=terminal,
                                     env={"TERM": "xterm"})
                self.addCleanup(session.close)
                session.wait_raw()
                session.kill(signal.SIGTSTP)
                session.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
                session.kill(signal.SIGCONT)
                session.pump_until(lambda: len(session.file_lines()) >= 2, what="the start line")
                self.assertIn(" kitty-flags=0x1f(", session.file_lines()[1])
                self.assertIn(" reports=mouse|focus|paste|kitty-keyboard t=", session.file_lines()[1])
                session.kill(signal.SIGTERM)
                session.wait_end()
                self.assertTrue(terminal.is_as_found())

    def test_input_that_keeps_coming_does_not_hold_the_start_back(self):
        # A silent terminal, and a key every 10 ms or so from the start on, as a
        # pointer moving over the window sends: the start line comes once
        # the answers' wait is over, with every key after it.
        session = PtySession([program("tamsel"), "--detail"], stdout="file", env={"TERM": "xterm"})
        self.addCleanup(session.close)
        session.wait_raw()
        sent = 0

        def started():
            nonlocal sent
            session.send(b"x")
            sent += 1
            return len(session.file_lines()) >= 2

        session.pump_until(started, what="the start line while keys keep coming")
        lines = session.file_lines()
        self.assertRegex(lines[1], r"^Mode 0x00000018 granted  console=terminal term=xterm da=none ")
        session.pump_until(lambda: sum("U+0078" in line for line in session.file_lines()) == 2 * sent,
                           what="every key's lines")
        session.kill(signal.SIGTERM)
        session.wait_end()


if __name__ == "__main__":
    main()
