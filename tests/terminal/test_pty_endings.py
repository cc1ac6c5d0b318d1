"""Every way a run can end, for both programs, on a pseudo-terminal: a complete
run, each failure a terminal can cause, each signal that ends or stops the
process, and standard input or output that cannot serve. For each: how the
process ended, the last line written, the terminal's settings byte for byte as
found, every report turned on turned off again after, and nothing left queued
that the shell would read next.

Each row runs on a terminal that answers none of the layer's keyboard
questions (as xterm or tmux 3.3 leave them: today's records, nothing to turn
on), for both programs; and again on one that answers, so that the keyboard
protocol is on when the ending comes: tamsel on a terminal that speaks the
kitty keyboard protocol, tamsel_nomouse on one with win32-input-mode. There
every push of kitty flags must be matched by one pop, never more, the last
"9001 h" must be followed by a "9001 l", and the terminal's keyboard state
must be as found.

The failure lines no terminal can cause ("GetStdHandle", "SetConsoleMode",
"Unknown event type") are covered against the scripted console in
tests/monitor/monitor_run_test.cpp.

    python3 test_pty_endings.py --tamsel PATH --nomouse PATH [TEST ...]
    python3 test_pty_endings.py --list     (one test a line: EndingMatrix.test_...)
"""

import os
import signal
import sys
import unittest
from typing import Callable, NamedTuple, Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import (KEYBOARD_QUERIES, KITTY_POP, KITTY_PUSH, WIN32_OFF,  # noqa: E402
                         WIN32_ON, PtySession, key_bytes, kitty_terminal, modes_turned_on,
                         odd_cooked, report_lines, tracking_left_on, win32_terminal)
from unittest_main import main, program  # noqa: E402

# The private modes each program turns on: mouse tracking, focus reports and
# bracketed paste.
TRACKING = {"tamsel": [1000, 1002, 1003, 1004, 1006, 2004], "tamsel_nomouse": [1004, 2004]}
# (program, terminal, what the terminal answers with; None: nothing).
# Legacy rows keep the names they had.
RUNS = [("tamsel", "", None), ("tamsel_nomouse", "", None),
        ("tamsel", "kitty", kitty_terminal), ("tamsel_nomouse", "win32", win32_terminal)]
# What the layer turns on for a terminal's keyboard, and off again, and
# whether the terminal keeps a stack of it: every push needs its one pop,
# where a mode turned on again after a continue needs only be off at the end.
KEYBOARD_ON_OFF = {"": [], "kitty": [(KITTY_PUSH, KITTY_POP, True)],
                   "win32": [(WIN32_ON, WIN32_OFF, False)]}

OLD_MODE = "Old Mode 0x00000003"  # odd_cooked: processed and line input, no echo
RELEASED = "Key event: key released"
HALF_MOUSE = b"\x1b[<0;12;"       # a mouse report cut short


class Row(NamedTuple):
    name: str
    drive: Callable        # (test, session): brings the run to its end
    status: tuple          # ("exited", n) or ("signaled", n)
    last_line: Optional[str]  # None: no line written anywhere
    stdin: str = "pty"
    stdout: str = "pty"
    controlling: bool = True
    takes_terminal: bool = True   # the run got as far as setting its mode
    terminal_left: bool = True    # False: hung up, nothing of the terminal is left to look at
    file_size_limit: Optional[int] = None


# The report of the first three keys, to the byte: a limit there makes the
# fourth key's write pass it.
THREE_KEYS_REPORT = len("Old Mode 0x00000003\n") + 3 * len("Key event: key pressed\nKey event: key released\n")


# --- ways to drive a run -------------------------------------------------------

def key(test, session):
    """One key, taken by a read of its own."""
    data = key_bytes(session.terminal, "x")
    if session.stdout_kind in ("file", "pty"):
        source = session.file_lines if session.stdout_kind == "file" else session.lines
        before = len(source())
        session.send(data)
        session.wait_lines(before + 2, source=source)
    else:
        session.send_and_wait_read(data)
    session.keys_read = getattr(session, "keys_read", 0) + 1


def stop(session):
    session.kill(signal.SIGSTOP)
    session.wait_event(lambda e: e == ("stopped", signal.SIGSTOP), what="the stop")


def complete_run(test, session):
    """Reads of one key each up to the last one, which gets more than it can
    take: the rest, a cut mouse report last, is still queued at the end."""
    for _ in range(100 - getattr(session, "keys_read", 0)):
        key(test, session)
    # The terminal takes a long write in pieces; stopped, the program cannot
    # end before the last piece is in.
    stop(session)
    session.send(b"y" * 6000 + HALF_MOUSE)
    session.kill(signal.SIGCONT)


def signal_after_key(sig):
    def drive(test, session):
        key(test, session)
        # Input that arrives with the signal: stopped, the program cannot read it.
        stop(session)
        pending = b"k" + HALF_MOUSE
        session.send(pending)
        session.wait_queued(len(pending))
        session.kill(sig)
        session.kill(signal.SIGCONT)
    return drive


def stop_continue_then_complete(test, session):
    key(test, session)
    raw = session.termios_now()
    for _ in range(2):  # the second stop finds the handler in place again
        session.kill(signal.SIGTSTP)
        session.wait_event(lambda e: e == ("stopped", signal.SIGTSTP), what="the stop")
        test.assertTerminalAsFound(session)
        turned_on = session.output.count(b"\x1b[?1004h")
        session.kill(signal.SIGCONT)
        session.pump_until(lambda: session.output.count(b"\x1b[?1004h") > turned_on,
                           what="the reports turned on again")
        test.waitKeyboardOn(session)
        test.assertEqual(session.termios_now(), raw)
        key(test, session)
    complete_run(test, session)


def hang_up(test, session):
    # The hang-up ends the input: the read fails and the monitor names it. (A
    # shell above would also send SIGHUP: the signal rows.)
    key(test, session)
    session.close_master()


def reader_goes_away(test, session):
    # As in "tamsel | head -1": the reader goes after the first line.
    session.pump_until(lambda: report_lines(session.piped)[:1] == [OLD_MODE],
                       what="the first line on the pipe")
    os.close(session.stdout_pipe)
    session.stdout_pipe = None
    session.send(b"k" + HALF_MOUSE)


def exceed_file_size(test, session):
    """Keys, one read each, until the report passes the file size limit and
    the kernel sends SIGXFSZ."""
    for _ in range(20):
        if session.status is not None:
            return
        before = len(session.file_lines())
        session.send(key_bytes(session.terminal, "x"))
        session.pump_until(lambda: session.status is not None or len(session.file_lines()) >= before + 2,
                           what="the key's lines or the end")


def nothing(test, session):
    pass


# --- the tables ----------------------------------------------------------------

def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN_%d" % (sig - signal.SIGRTMIN)


def ending_signal(sig):
    return Row(signal_name(sig), signal_after_key(sig), ("signaled", sig), RELEASED)


# Every other signal whose default action ends the process, sent from
# elsewhere; the real-time ones are all of them.
OTHER_ENDING_SIGNALS = [getattr(signal, name) for name in (
    "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGXFSZ", "SIGSYS",
    "SIGTRAP", "SIGIO", "SIGSTKFLT", "SIGPWR") if hasattr(signal, name)] + list(
    range(signal.SIGRTMIN, signal.SIGRTMAX + 1))


ENDINGS = [
    Row("complete_run", complete_run, ("exited", 0), RELEASED),
    # "GetConsoleMode": every row of BAD_STDIN.
    Row("ReadConsoleInput_hangup", hang_up, ("exited", 1), "ReadConsoleInput",
        stdout="file", terminal_left=False),
    Row("ReadConsoleInput_hangup_not_controlling", hang_up, ("exited", 1), "ReadConsoleInput",
        stdout="file", controlling=False, terminal_left=False),
] + [ending_signal(sig) for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT,
                                    signal.SIGQUIT, signal.SIGPIPE)] + [
    Row("SIGTSTP_SIGCONT_complete_run", stop_continue_then_complete, ("exited", 0), RELEASED),
] + [ending_signal(sig) for sig in (signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE,
                                    signal.SIGILL, signal.SIGABRT)] + [
    ending_signal(sig) for sig in OTHER_ENDING_SIGNALS] + [
    # What "ulimit -f" brings about when the report goes to a file.
    Row("SIGXFSZ_file_size_limit", exceed_file_size, ("signaled", signal.SIGXFSZ), RELEASED,
        stdout="file", file_size_limit=THREE_KEYS_REPORT),
]

# Standard input that is not a terminal: the only line is the failure, and
# the terminal (controlling, and standard output) is not touched at all.
BAD_STDIN = [
    Row(kind, nothing, ("exited", 1), "GetConsoleMode", stdin=kind, takes_terminal=False)
    for kind in ("file", "empty", "pipe", "devnull", "closed", "socket", "directory")
]

# Standard output that cannot take the report: the run goes on as usual, but
# a complete run whose report went nowhere ends with status 1.
BAD_STDOUT = [
    Row("closed", complete_run, ("exited", 1), None, stdout="closed"),
    Row("devfull", complete_run, ("exited", 1), None, stdout="devfull"),
    Row("pipe_reader_gone", reader_goes_away, ("signaled", signal.SIGPIPE), OLD_MODE,
        stdout="pipe"),
]

TABLES = [("ending", ENDINGS), ("bad_stdin", BAD_STDIN), ("bad_stdout", BAD_STDOUT)]


class EndingMatrix(unittest.TestCase):
    def assertTerminalAsFound(self, session):
        self.assertEqual(session.termios_now(), session.termios_before,
                         "the terminal's settings differ from those found")
        self.assertEqual(tracking_left_on(session.output), [], "reports left on")
        for on, off, stacked in KEYBOARD_ON_OFF[session.terminal_name]:
            self.assertGreaterEqual(session.output.count(on), 1, "%r never sent" % on)
            if stacked:
                self.assertEqual(session.output.count(on), session.output.count(off),
                                 "%r and %r do not pair" % (on, off))
            else:
                self.assertGreater(session.output.rfind(off), session.output.rfind(on),
                                   "%r not sent after the last %r" % (off, on))
        if session.terminal is not None:
            try:
                session.pump_until(session.terminal.is_as_found, 2, "the keyboard as found")
            except AssertionError:
                self.fail("keyboard left: kitty flags %r, win32-input-mode %s, pops of nothing %d" % (
                    session.terminal.stack, session.terminal.win32_on, session.terminal.bad_pops))

    def waitKeyboardOn(self, session):
        if session.terminal is not None:
            session.pump_until(session.terminal.is_keyboard_on, what="the keyboard protocol on")

    def run_row(self, row, name, terminal_name="", make_terminal=None):
        session = PtySession([program(name)], stdin=row.stdin, stdout=row.stdout,
                             controlling=row.controlling, setup_termios=odd_cooked,
                             file_size_limit=row.file_size_limit,
                             terminal=make_terminal() if make_terminal else None)
        session.terminal_name = terminal_name
        self.addCleanup(session.close)
        if row.takes_terminal:
            session.wait_raw(b"\x1b[?1004h")
            self.waitKeyboardOn(session)
        row.drive(self, session)
        self.assertEqual(session.wait_end(), row.status)

        lines = session.file_lines() if row.stdout == "file" else session.lines()
        self.assertEqual(lines[-1] if lines else None, row.last_line, "lines: %r" % lines[-5:])
        self.assertEqual(modes_turned_on(session.output),
                         sorted(TRACKING[name] + ([9001] if terminal_name == "win32" else []))
                         if row.takes_terminal else [])
        # Asked once, whatever came after; nothing turned on where no answer came.
        self.assertEqual(session.output.count(KEYBOARD_QUERIES), 1 if row.takes_terminal else 0)
        if terminal_name == "":
            self.assertNotIn(KITTY_PUSH, session.output)
        if not row.takes_terminal:
            session.pump_until(lambda: session.output.endswith(b"\n"), what="the line")
            self.assertEqual(session.output, b"GetConsoleMode\r\n")
        if row.terminal_left:
            self.assertTerminalAsFound(session)
            self.assertEqual(session.next_reader_sees(), b"")


def add_tests():
    for table, rows in TABLES:
        for row in rows:
            for name, terminal_name, make_terminal in RUNS:
                # Standard input that is no terminal asks it nothing.
                if terminal_name and not row.takes_terminal:
                    continue

                def test(self, row=row, name=name, terminal_name=terminal_name,
                         make_terminal=make_terminal):
                    self.run_row(row, name, terminal_name, make_terminal)
                last = "no line" if row.last_line is None else repr(row.last_line)
                test.__doc__ = "%s%s: %s %s -> %s %s, %s" % (
                    name, " on a %s terminal" % terminal_name if terminal_name else "",
                    table, row.name, row.status[0],
                    signal_name(row.status[1]) if row.status[0] == "signaled"
                    else row.status[1], last)
                suffix = "_" + terminal_name if terminal_name else ""
                setattr(EndingMatrix, "test_%s_%s_%s%s" % (table, row.name, name, suffix), test)


add_tests()

if __name__ == "__main__":
    main()
