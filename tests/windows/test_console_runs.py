"""The real .exe files run: with standard input that is no console, and, under
Wine, on a pseudo-terminal that Wine's console turns into input records.

    test_console_runs.py --tamsel PATH --nomouse PATH --version X.Y.Z [--runner PROGRAM]...
                         [--probe PATH] [unittest options]

--runner (repeatable) is the command put before the .exe, Wine in the cross
build; without it the .exe files are started directly, as on Windows.
--version is the project's version, which --version writes.
--probe is the cross build's mode_probe.exe: the complete run is then made
under it, and the console's mode after the run is checked against the mode
before.

On a terminal, Wine 8 starts its console host in terminal mode: the host puts
the terminal in raw mode, turns the bytes it reads into key records (a down
and an up record for each key, escape sequences decoded to their keys), and
draws the console screen back with escape sequences: the cursor hidden and
shown around each update, runs of blanks as cursor moves, the rest of a line
erased, lines ended by CR LF. The tests render that stream to text lines.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import ARGS, PROGRAMS, main, program  # noqa: E402
from wine_prefix import windows_path  # noqa: E402

if os.name == "posix":  # Wine's console on a pseudo-terminal; elsewhere only NoConsole runs
    from pty_session import PtySession, Timeout, raw  # noqa: E402

START_TIMEOUT = 60.0  # a cold Wine prefix starts its services first
KEY_TIMEOUT = 20.0
EXIT_TIMEOUT = 30.0
READS = 101  # the run's reads; one key typed alone is one read

OLD_MODE = re.compile(r"^Old Mode 0x[0-9a-f]{8}$")
KEY_PRESSED = "Key event: key pressed"
KEY_RELEASED = "Key event: key released"


def command(name):
    return ARGS.runner + [program(name)]


class TerminalText:
    """The text a terminal would show for a stream that moves the cursor only
    along the current line: printable characters, CR, LF, BS, cursor forward
    and back, column set, and erase in line. Everything else is dropped."""

    _SEQUENCE = re.compile(r"\x1b(?:\[([0-?]*)[ -/]*([@-~])|\][^\x07\x1b]*(?:\x07|\x1b\\)|[ -/]*[0-~])")

    def __init__(self):
        self.lines = [[]]
        self.column = 0

    def _put(self, ch):
        line = self.lines[-1]
        while len(line) < self.column:
            line.append(" ")
        if self.column < len(line):
            line[self.column] = ch
        else:
            line.append(ch)
        self.column += 1

    def _control(self, params, final):
        numbers = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else []
        n = numbers[0] if numbers and numbers[0] > 0 else 1
        line = self.lines[-1]
        if final == "C":
            self.column += n
        elif final == "D":
            self.column = max(0, self.column - n)
        elif final == "G":
            self.column = n - 1
        elif final == "K":
            mode = numbers[0] if numbers else 0
            if mode == 0:
                del line[self.column:]
            elif mode == 1:
                line[:self.column] = [" "] * min(self.column, len(line))
            else:
                del line[:]

    def feed(self, text):
        pos = 0
        while pos < len(text):
            ch = text[pos]
            if ch == "\x1b":
                m = self._SEQUENCE.match(text, pos)
                if m is None:
                    break  # the rest of a sequence is still to come
                if m.group(2) is not None and not m.group(1).startswith("?"):
                    self._control(m.group(1), m.group(2))
                pos = m.end()
                continue
            if ch == "\r":
                self.column = 0
            elif ch == "\n":
                self.lines.append([])
                self.column = 0
            elif ch == "\b":
                self.column = max(0, self.column - 1)
            elif ch >= " ":
                self._put(ch)
            pos += 1
        return pos

    def finished_lines(self):
        """How many lines a line feed has ended so far."""
        return len(self.lines) - 1

    def text_lines(self):
        """Every line so far, the one being written included, without
        trailing blanks; empty lines are left out."""
        out = ["".join(line).rstrip() for line in self.lines]
        return [line for line in out if line]


def screen(session):
    """What the terminal shows of everything the session's program wrote."""
    text = TerminalText()
    text.feed(session.output.decode("utf-8", "replace"))
    return text


def start_on_terminal(argv):
    """The program on a pseudo-terminal of its own, as in a terminal window.
    Raw from the start: the line discipline would otherwise echo a key typed
    before Wine's console host has put the terminal in raw mode. A UTF-8
    terminal: Wine's console host decodes the input bytes by the locale, and
    in the C locale each byte of a UTF-8 character is a key."""
    return PtySession(argv, size=(80, 25), setup_termios=raw, env={"LC_ALL": "C.UTF-8"})


def wait_for_screen(session, condition, timeout, what):
    """Reads until condition(lines shown) holds; fails the test after
    timeout, or at once once the program has ended."""
    session.pump_until(lambda: condition(screen(session).text_lines()), timeout, what,
                       give_up=session.ended,
                       detail=lambda: "the terminal showed:\n%s\nraw: %r"
                       % ("\n".join(screen(session).text_lines()), session.output[-2000:]))


class NoConsole(unittest.TestCase):
    def test_input_that_is_no_console_fails_at_get_console_mode(self):
        with tempfile.TemporaryFile() as plain_file:
            plain_file.write(b"abc\r\n")
            inputs = [("null device", {"stdin": subprocess.DEVNULL}),
                      ("empty pipe", {"input": b""}),
                      ("regular file", {"stdin": plain_file})]
            for name in PROGRAMS:
                for what, stdin in inputs:
                    with self.subTest(exe=name, stdin=what):
                        plain_file.seek(0)
                        run = subprocess.run(command(name), stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, timeout=START_TIMEOUT,
                                             **stdin)
                        # A text-mode stdout on Windows ends the line with CR LF.
                        self.assertEqual(run.stdout, b"GetConsoleMode\r\n", run.stderr)
                        self.assertEqual(run.returncode, 1)


class WineTerminal(unittest.TestCase):
    def setUp(self):
        if os.name != "posix" or not ARGS.runner:
            self.skipTest("needs Wine's console on a pseudo-terminal")

    def start(self, name, argv=None):
        session = start_on_terminal(argv or command(name))
        self.addCleanup(session.close)
        wait_for_screen(session, lambda lines: screen(session).finished_lines() >= 1,
                        START_TIMEOUT, "the first line")
        self.assertRegex(screen(session).text_lines()[0], OLD_MODE)
        return session

    def type_key(self, session, data, count, what):
        """Types one key and waits for its reports, count lines; returns them."""
        before = len(screen(session).text_lines())
        session.send(data)
        wait_for_screen(session, lambda lines: len(lines) >= before + count and lines[-1] == KEY_RELEASED,
                        KEY_TIMEOUT, "the reports of %s" % what)
        return screen(session).text_lines()[before:]

    def test_keys_are_reported_as_pressed_then_released(self):
        # Wine's console host wraps a key typed with Ctrl in the Ctrl key's own
        # records, and sends a character outside the BMP as two keys, one for
        # each UTF-16 unit. (It drops Ctrl+C whatever the mode, so that is no key here.)
        pair = [KEY_PRESSED, KEY_RELEASED]
        keys = [("a letter", b"a", pair),
                ("Enter", b"\r", pair),
                ("the up arrow", b"\x1b[A", pair),
                ("Ctrl+Up", b"\x1b[1;5A", [KEY_PRESSED, KEY_PRESSED, KEY_RELEASED, KEY_RELEASED]),
                ("a non-ASCII letter", "\u00e9".encode("utf-8"), pair),
                ("a letter outside the BMP", "\U0001F600".encode("utf-8"), pair + pair)]
        for name in PROGRAMS:
            with self.subTest(exe=name):
                session = self.start(name)
                self.assertEqual(len(screen(session).text_lines()), 1, screen(session).text_lines())
                for what, data, reports in keys:
                    with self.subTest(exe=name, key=what):
                        self.assertEqual(self.type_key(session, data, len(reports), what),
                                         reports)
                self.assertIsNone(session.status)

    def test_help_and_version_are_written_to_standard_output(self):
        # Standard input is the terminal in both cases; standard output is
        # the terminal, as typed at a prompt, or a pipe, which shows the text
        # comes on standard output (with the CR LF line ends of a text-mode
        # stream) and holds nothing of the console host's drawing.
        options = ["--detail", "--json", "--help", "--version"]
        for name in PROGRAMS:
            for option in ("--help", "--version"):
                for stdout in ("pty", "pipe"):
                    with self.subTest(exe=name, option=option, stdout=stdout):
                        session = PtySession(command(name) + [option], stdout=stdout, size=(80, 25),
                                             setup_termios=raw, env={"LC_ALL": "C.UTF-8"})
                        self.addCleanup(session.close)
                        self.assertEqual(session.wait_end(EXIT_TIMEOUT), ("exited", 0))
                        if stdout == "pipe":
                            text = session.piped.decode("utf-8", "replace")
                            self.assertTrue(text.endswith("\r\n"), repr(text))
                            self.assertNotIn("\x1b", text)
                            lines = text[:-2].split("\r\n")
                        else:
                            session.read_until_quiet()
                            lines = screen(session).text_lines()
                        if option == "--version":
                            self.assertEqual(lines, ["%s %s" % (name, ARGS.version)])
                            continue
                        self.assertEqual(lines[:2], ["Usage: %s [--detail | --json]" % name,
                                                     "       %s --help | --version" % name])
                        self.assertEqual(lines[-1], "Other arguments are ignored.")
                        described = [line.split()[0] for line in lines[2:] if line.startswith("  --")]
                        self.assertEqual(described, options)
                        if stdout == "pipe":
                            self.assertIn("", lines)  # the blank lines a terminal shows as nothing

    def test_run_ends_with_status_0_after_its_reads(self):
        # Wine's console host queues the two records of a key together and
        # a read takes every record queued, so each key typed alone is one read.
        for name in PROGRAMS:
            with self.subTest(exe=name):
                log = None
                argv = None
                if ARGS.probe:
                    # The probe runs the program on the same console and
                    # logs that console's mode before and after it.
                    workdir = tempfile.mkdtemp(prefix="tamsel-run-")
                    self.addCleanup(shutil.rmtree, workdir, True)
                    log = os.path.join(workdir, "probe.txt")
                    argv = ARGS.runner + [ARGS.probe, windows_path(log), windows_path(program(name))]
                session = self.start(name, argv)
                keys = 0
                while session.status is None and keys < READS + 5:
                    before = len(screen(session).text_lines())
                    session.send(b"xyz"[keys % 3:keys % 3 + 1])
                    keys += 1
                    try:
                        # A key whose reports do not come is followed by the next.
                        session.pump_until(lambda: len(screen(session).text_lines()) >= before + 2
                                           or session.status is not None, KEY_TIMEOUT, "a key's reports")
                    except Timeout:
                        pass
                status = session.wait_end(EXIT_TIMEOUT)
                # What the console host drew before the end is still to be read.
                session.read_until_quiet()
                lines = screen(session).text_lines()
                self.assertEqual(status, ("exited", 0), "\n".join(lines[-5:]))
                self.assertEqual(lines[1:], [KEY_PRESSED, KEY_RELEASED] * READS)
                if log:
                    with open(log) as f:
                        probe = f.read().splitlines()
                    before = probe[0].replace("mode before ", "")
                    self.assertEqual(probe[1:3], ["exit status 0x00000000", "mode after " + before],
                                     probe)


if __name__ == "__main__":
    main("probe", "version", repeated=("runner",), required=("tamsel", "nomouse", "version"))
