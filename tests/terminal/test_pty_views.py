"""The detail and JSON views on a pseudo-terminal: the same input gives the
default view's lines, in the detail view with the fields after them and in
the JSON view as the "line" of objects that each parse."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import PtySession, set_window_size  # noqa: E402
from unittest_main import PROGRAMS, main, program  # noqa: E402

# (bytes, or a new window size): one read each.
STEPS = {
    "tamsel": [(b"\x1b[<0;10;5M", None), (b"\x1b[<0;10;5m", None), (b"", (90, 33)),
               (b"\x1b[I", None), (b"a", None)],
    "tamsel_nomouse": [(b"", (90, 33)), (b"\x1b[O", None), (b"a", None)],
}


class ViewsTest(unittest.TestCase):
    def run_view(self, name, option):
        """Runs the program with the option, one read a step, then keys until
        it ends; returns the lines of its report file."""
        argv = [program(name)] + ([option] if option else [])
        session = PtySession(argv, stdout="file")
        self.addCleanup(session.close)
        session.wait_raw(b"\x1b[?1004h")
        if option is not None:
            # A view starts reading once the terminal's answers are in (or
            # their wait is over) and its start line is written.
            session.pump_until(lambda: any(" granted  " in line or line.startswith('{"type":"start"')
                                           for line in session.file_lines()), what="the start line")
        # Each step waits for its read to be taken, so every view sees the
        # same reads.
        for data, size in STEPS[name]:
            if size:
                before = len(session.file_lines())
                set_window_size(session.master, *size)
                session.pump_until(lambda: len(session.file_lines()) > before, what="the size lines")
            else:
                session.send_and_wait_read(data)
        while session.status is None:
            before = len(session.file_lines())
            session.send(b"q")
            session.pump_until(lambda: session.status is not None or len(session.file_lines()) > before,
                               what="the key's lines")
        self.assertEqual(session.wait_end(), ("exited", 0))
        self.assertEqual(session.termios_now(), session.termios_before)
        return session.file_lines()

    def test_views_say_what_the_default_says(self):
        for name in PROGRAMS:
            with self.subTest(name):
                plain = self.run_view(name, None)
                detail = self.run_view(name, "--detail")
                objects = [json.loads(line) for line in self.run_view(name, "--json")]

                # JSON: a start, the records, an end; the records' lines are
                # the default view's.
                self.assertEqual(objects[0]["type"], "start")
                self.assertEqual(objects[0]["schema"], 1)
                self.assertEqual(objects[0]["old_mode"], int(plain[0].split("0x")[1], 16))
                self.assertEqual(objects[0]["mode"], 0x18 if name == "tamsel" else 0x08)
                self.assertEqual(objects[0]["terminal"]["kind"], "terminal")
                self.assertEqual(objects[-1]["type"], "end")
                records = objects[1:-1]
                lines = []
                for record in records:
                    if record["line"] is not None:
                        lines += record["line"].split("\n")
                self.assertEqual(lines, plain[1:])
                reads = [record["read"] for record in records]
                self.assertEqual(reads, sorted(reads))
                self.assertEqual((reads[0], reads[-1]), (1, 101))
                counts = {}
                for record in records:
                    counts[record["type"]] = counts.get(record["type"], 0) + 1
                for kind, count in objects[-1]["records"].items():
                    self.assertEqual(count, counts.get(kind, 0), kind)
                self.assertEqual(sum(objects[-1]["records"].values()), len(records))
                self.assertIn("focus", counts)
                self.assertEqual("mouse" in objects[-1]["records"], name == "tamsel")

                # Detail: the default lines, each with its fields after two
                # spaces; the granted mode after the first; the focus line
                # and the counts added.
                self.assertEqual(detail[0], plain[0])
                self.assertRegex(detail[1], r"^Mode 0x000000[01]8 granted  console=terminal")
                self.assertRegex(detail[-1], r"^Records: key \d+, ")
                shown = [line.split("  ")[0] for line in detail[2:-1]
                         if not line.startswith("Focus event: ")]
                self.assertEqual(shown, plain[1:])
                for line in detail[2:-1]:
                    if not line.startswith("Console screen buffer"):
                        self.assertRegex(line, r"  (.* )?t=\d+\.\d{3} read=\d+$")


if __name__ == "__main__":
    main()
