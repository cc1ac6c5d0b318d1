"""The real .exe files run: with standard input that is no console, and, under
Wine, on a pseudo-terminal that Wine's console turns into input records.

    test_console_runs.py --tamsel PATH --nomouse PATH [--runner PROGRAM]... [--probe PATH]
                         [unittest options]

--runner (repeatable) is the command put before the .exe, Wine in the cross
build; without it the .exe files are started directly, as on Windows.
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

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

EXES = {}
RUNNER = []
PROBE = None

START_TIMEOUT = 60.0  # a cold Wine prefix starts its services first
KEY_TIMEOUT = 20.0
EXIT_TIMEOUT = 30.0
READS = 101  # the run's reads; one key typed alone is one read

OLD_MODE = re.compile(r"^Old Mode 0x[0-9a-f]{8}$")
KEY_PRESSED = "Key event: key pressed"
KEY_RELEASED = "Key event: key released"


def command(name):
    return RUNNER + [EXES[name]]


def windows_path(path):
    # Wine's drive Z: is the Unix root.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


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


class PtyProgram:
    """A program on a pseudo-terminal of its own, as in a terminal window:
    a new session with the terminal as its controlling terminal."""

    def __init__(self, argv, rows=25, columns=80):
        import fcntl
        import pty
        import struct
        import termios
        import tty

        self.master, slave = pty.openpty()
        # Raw from the start: the line discipline would otherwise echo a key
        # typed before Wine's console host has put the terminal in raw mode.
        tty.setraw(slave)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        # A UTF-8 terminal: Wine's console host decodes the input bytes by the
        # locale, and in the C locale each byte of a UTF-8 character is a key.
        env = dict(os.environ, LC_ALL="C.UTF-8")
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                     start_new_session=True, preexec_fn=take_terminal,
                                     close_fds=True, env=env)
        os.close(slave)
        self.raw = b""
        self.screen = TerminalText()
        self._pending = ""
        self.closed = False

    def _read(self, timeout):
        if self.closed:
            return
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: every process on the terminal has closed it
            data = b""
        if not data:
            self.closed = True
            return
        self.raw += data
        self._pending += data.decode("utf-8", "replace")
        used = self.screen.feed(self._pending)
        self._pending = self._pending[used:]

    def lines(self):
        return self.screen.text_lines()

    def wait_for(self, condition, timeout, what):
        """Reads until condition(lines) holds; fails the test after timeout."""
        deadline = time.monotonic() + timeout
        while not condition(self.lines()):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or self.closed:
                raise AssertionError("%s did not come; the terminal showed:\n%s\nraw: %r"
                                     % (what, "\n".join(self.lines()), self.raw[-2000:]))
            self._read(min(remaining, 0.5))

    def type(self, data):
        os.write(self.master, data)

    def wait_exit(self, timeout):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline:
            self._read(0.2)
        # What was drawn before the end is still to be read.
        while not self.closed and self.proc.poll() is not None:
            before = len(self.raw)
            self._read(0.5)
            if len(self.raw) == before:
                break
        return self.proc.poll()

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.proc.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            pass
        os.close(self.master)


class NoConsole(unittest.TestCase):
    def test_input_that_is_no_console_fails_at_get_console_mode(self):
        with tempfile.TemporaryFile() as plain_file:
            plain_file.write(b"abc\r\n")
            inputs = [("null device", {"stdin": subprocess.DEVNULL}),
                      ("empty pipe", {"input": b""}),
                      ("regular file", {"stdin": plain_file})]
            for name in EXES:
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
        if os.name != "posix" or not RUNNER:
            self.skipTest("needs Wine's console on a pseudo-terminal")

    def start(self, name, argv=None):
        program = PtyProgram(argv or command(name))
        self.addCleanup(program.close)
        program.wait_for(lambda lines: program.screen.finished_lines() >= 1,
                         START_TIMEOUT, "the first line")
        self.assertRegex(program.lines()[0], OLD_MODE)
        return program

    def type_key(self, program, data, count, what):
        """Types one key and waits for its reports, count lines; returns them."""
        before = len(program.lines())
        program.type(data)
        program.wait_for(lambda lines: len(lines) >= before + count and lines[-1] == KEY_RELEASED,
                         KEY_TIMEOUT, "the reports of %s" % what)
        return program.lines()[before:]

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
        for name in EXES:
            with self.subTest(exe=name):
                program = self.start(name)
                self.assertEqual(len(program.lines()), 1, program.lines())
                for what, data, reports in keys:
                    with self.subTest(exe=name, key=what):
                        self.assertEqual(self.type_key(program, data, len(reports), what),
                                         reports)
                self.assertIsNone(program.proc.poll())

    def test_run_ends_with_status_0_after_its_reads(self):
        # Wine's console host queues the two records of a key together and
        # a read takes every record queued, so each key typed alone is one read.
        for name in EXES:
            with self.subTest(exe=name):
                log = None
                argv = None
                if PROBE:
                    # The probe runs the program on the same console and
                    # logs that console's mode before and after it.
                    workdir = tempfile.mkdtemp(prefix="tamsel-run-")
                    self.addCleanup(shutil.rmtree, workdir, True)
                    log = os.path.join(workdir, "probe.txt")
                    argv = RUNNER + [PROBE, windows_path(log), windows_path(EXES[name])]
                program = self.start(name, argv)
                keys = 0
                while program.proc.poll() is None and keys < READS + 5:
                    before = len(program.lines())
                    program.type(b"xyz"[keys % 3:keys % 3 + 1])
                    keys += 1
                    deadline = time.monotonic() + KEY_TIMEOUT
                    while (len(program.lines()) < before + 2 and program.proc.poll() is None
                           and time.monotonic() < deadline):
                        program._read(0.2)
                status = program.wait_exit(EXIT_TIMEOUT)
                lines = program.lines()
                self.assertEqual(status, 0, "\n".join(lines[-5:]))
                self.assertEqual(lines[1:], [KEY_PRESSED, KEY_RELEASED] * READS)
                if log:
                    with open(log) as f:
                        probe = f.read().splitlines()
                    before = probe[0].replace("mode before ", "")
                    self.assertEqual(probe[1:3], ["exit status 0x00000000", "mode after " + before],
                                     probe)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tamsel", required=True)
    parser.add_argument("--nomouse", required=True)
    parser.add_argument("--runner", action="append", default=[])
    parser.add_argument("--probe")
    args, rest = parser.parse_known_args()
    EXES["tamsel"] = args.tamsel
    EXES["tamsel_nomouse"] = args.nomouse
    RUNNER.extend(args.runner)
    global PROBE
    PROBE = args.probe
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
