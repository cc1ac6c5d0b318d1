"""Signals and endings that come at awkward moments, on a pseudo-terminal: a
terminal that holds its output or has a full output queue when the signal
comes, a stop and a continue close together, input that raises signals
once the run is over, and a signal in the middle of a flood of reports.

    python3 test_pty_signal_endings.py --tamsel PATH --nomouse PATH
"""

import os
import signal
import sys
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from pty_session import (KITTY_POP, KITTY_PUSH, PtySession, kitty_terminal,  # noqa: E402
                         tracking_left_on)
from unittest_main import main, program  # noqa: E402
from waiting import DEFAULT_TIMEOUT, wait_until  # noqa: E402

FOCUS_ON = b"\x1b[?1004h"
PRESSED = "Key event: key pressed"
RELEASED = "Key event: key released"
OLD_MODE_LINE = "Old Mode 0x"
# Well past the layer's own bounds on an ending (the wait for the terminal to
# take the text that turns reports off, and the drain): a run that is still
# there after it waits for something that will never come.
ENDING_BOUND = 15


def blocked_signals(pid):
    """The signal mask of the process, from /proc."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("SigBlk:"):
                return int(line.split()[1], 16)
    return 0


def is_blocked(pid, sig):
    try:
        return bool(blocked_signals(pid) & (1 << (sig - 1)))
    except OSError:
        return False


def ended(pid):
    """Whether the process is gone or a zombie, looked at in /proc."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True


def is_stopped(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t")
    except OSError:
        return False


def wait_unread(predicate, what, timeout=DEFAULT_TIMEOUT):
    """Waits without reading the terminal, whose output queue must stay as
    it is."""
    wait_until(predicate, timeout, what, step=lambda left: time.sleep(min(left, 0.01)))


class Hold:
    """A way for the terminal not to take what the program writes: its flow
    stopped (as Scroll Lock does), or its output queue filled by the test."""

    def __init__(self, session, kind):
        self.session = session
        self.kind = kind
        if kind == "held":
            termios.tcflow(session.slave, termios.TCOOFF)
        else:
            # A description of the test's own, so that the program's is left
            # blocking as it was.
            fd = os.open(os.ttyname(session.slave), os.O_WRONLY | os.O_NOCTTY | os.O_NONBLOCK)
            try:
                while True:
                    os.write(fd, b"z" * 4096)
            except BlockingIOError:
                pass
            finally:
                os.close(fd)

    def release(self):
        if self.kind == "held":
            termios.tcflow(self.session.slave, termios.TCOON)
        # A full queue empties as the test reads again.


def start(test, name, terminal=None, stdout="file"):
    session = PtySession([program(name)], stdout=stdout, terminal=terminal)
    test.addCleanup(session.close)
    session.wait_raw(FOCUS_ON)
    if terminal is not None:
        session.pump_until(terminal.is_keyboard_on, what="the keyboard protocol on")
    return session


def key(session, char="k"):
    """A key, and its two lines in the report file."""
    before = len(session.file_lines())
    session.send(session.terminal.key(char) if session.terminal else char.encode())
    session.pump_until(lambda: len(session.file_lines()) >= before + 2, what="the key's lines")


def run_to_end(session):
    """Keys, one read each, until the run is complete."""
    while session.status is None:
        before = len(session.file_lines())
        session.send(session.terminal.key("e") if session.terminal else b"e")
        session.pump_until(lambda: session.status is not None or len(session.file_lines()) >= before + 2,
                           what="a key's lines or the end")
    return session.wait_end()


class SignalEndingsTest(unittest.TestCase):
    def assertTerminalAsFound(self, session):
        self.assertEqual(session.termios_now(), session.termios_before)
        self.assertEqual(tracking_left_on(session.output), [], "reports left on")
        self.assertEqual(session.output.count(KITTY_PUSH), session.output.count(KITTY_POP))
        if session.terminal is not None:
            session.pump_until(session.terminal.is_as_found, what="the keyboard as found")

    def test_signal_while_the_terminal_takes_no_output(self):
        """The text that turns reports off waits for a terminal that holds its
        output or has a full queue, and goes out once it flows: at an ending
        and at a stop, where the continue turns everything on once more."""
        for kind in ("held", "full"):
            for sig in (signal.SIGTERM, signal.SIGTSTP):
                with self.subTest(hold=kind, signal=signal.Signals(sig).name):
                    session = start(self, "tamsel", kitty_terminal())
                    key(session)
                    hold = Hold(session, kind)
                    session.kill(sig)
                    # The handler is at work (its signal held back meanwhile)
                    # when the terminal takes output again.
                    wait_unread(lambda: is_blocked(session.pid, sig) or ended(session.pid), "the handler")
                    hold.release()
                    if sig == signal.SIGTERM:
                        self.assertEqual(session.wait_end(ENDING_BOUND), ("signaled", sig))
                        self.assertTerminalAsFound(session)
                        continue
                    session.wait_event(lambda e: e == ("stopped", sig), what="the stop")
                    session.pump_until(lambda: tracking_left_on(session.output) == [] and
                                       session.terminal.is_as_found(), what="the reports off at the stop")
                    self.assertEqual(session.termios_now(), session.termios_before)
                    turned_on = session.output.count(FOCUS_ON)
                    session.kill(signal.SIGCONT)
                    session.pump_until(lambda: session.output.count(FOCUS_ON) > turned_on,
                                       what="the reports on again")
                    session.pump_until(session.terminal.is_keyboard_on, what="the keyboard protocol on")
                    key(session)
                    self.assertEqual(run_to_end(session), ("exited", 0))
                    self.assertTerminalAsFound(session)

    def test_sigterm_ends_a_run_whose_terminal_never_reads_again(self):
        """The ending's text waits for the terminal only so long, and every
        signal ends the run within a bound."""
        for kind in ("held", "full"):
            with self.subTest(hold=kind):
                session = start(self, "tamsel", kitty_terminal())
                for _ in range(100):
                    key(session)
                hold = Hold(session, kind)
                # The last read: the run ends while the terminal takes nothing.
                session.send(session.terminal.key("e"))
                session.pump_until(lambda: session.file_lines()[-1:] == [RELEASED] and
                                   len(session.file_lines()) == 1 + 2 * 101, what="the last read's lines")
                session.kill(signal.SIGTERM)
                # The terminal's output is left unread: only the end is awaited.
                wait_unread(lambda: ended(session.pid), "the end", ENDING_BOUND)
                hold.release()
                self.assertIn(session.wait_end(), [("exited", 0), ("signaled", signal.SIGTERM)])
                self.assertEqual(session.termios_now(), session.termios_before)

    def test_stop_and_continue_close_together(self):
        """A continue that comes while the stop is being prepared is not lost:
        within the first second on a terminal that answers nothing (the stop
        then waits for answers that never come), and back to back, 100 times,
        on one that answers."""
        for terminal, pairs in ((None, 1), (kitty_terminal(), 100)):
            with self.subTest(terminal="kitty" if terminal else "silent", pairs=pairs):
                session = start(self, "tamsel", terminal) if terminal else None
                if session is None:
                    session = PtySession([program("tamsel")], stdout="file")
                    self.addCleanup(session.close)
                    session.wait_raw(FOCUS_ON)
                for pair in range(pairs):
                    session.kill(signal.SIGTSTP)
                    # Sent at once, the continue mostly finds the stop not
                    # yet taken and cancels it; sent once the stop's handler
                    # is at work, it comes while the terminal is put back.
                    if pair % 2 == 0:
                        wait_unread(lambda: is_blocked(session.pid, signal.SIGTSTP) or
                                    is_stopped(session.pid), "the stop's handler")
                    session.kill(signal.SIGCONT)
                    session._pump(0.01)
                # Input that comes while a stop is prepared is thrown away
                # with the rest the terminal sends: the key is typed once the
                # reports are on again, as a person would after a stop.
                session.read_until_quiet()
                session.pump_until(lambda: 1004 in tracking_left_on(session.output),
                                   what="the reports on again")
                if terminal is not None:
                    session.pump_until(terminal.is_keyboard_on, what="the keyboard protocol on")
                key(session)
                self.assertEqual(run_to_end(session), ("exited", 0))
                self.assertTerminalAsFound(session)

    def test_keys_that_raise_signals_as_the_run_ends(self):
        """Ctrl+C and Ctrl+\\ in the input that comes as a complete run ends:
        the run ends with status 0 and its last batch of lines written."""
        for char in (b"\x03", b"\x1c"):
            with self.subTest(key=char):
                session = start(self, "tamsel")
                for _ in range(100):
                    key(session)
                # Input goes on coming, as fast as the terminal takes it,
                # through the ending and after the settings are back.
                done = threading.Event()

                def flood():
                    while not done.is_set():
                        try:
                            os.write(session.master, char * 16)
                        except BlockingIOError:
                            pass
                        except OSError:
                            return
                flooder = threading.Thread(target=flood)
                flooder.start()
                try:
                    status = session.wait_end()
                finally:
                    done.set()
                    flooder.join()
                self.assertEqual(status, ("exited", 0))
                lines = session.file_lines()
                self.assertGreater(len(lines), 1 + 2 * 100, "the last read's lines are missing")
                self.assertEqual(lines[-1], RELEASED)
                self.assertTrue(session.file_bytes().endswith(b"\n"))

    def test_report_file_holds_whole_lines_at_a_signal(self):
        """SIGTERM during a flood of reports, 50 times: the report file ends
        with a whole line each time."""
        cut = []
        for attempt in range(50):
            session = PtySession([program("tamsel")], stdout="file")
            try:
                session.wait_raw(FOCUS_ON)
                session.send(b"x" * 3000)
                session.pump_until(lambda: len(session.file_bytes()) > 2000, what="the flood's lines")
                session.kill(signal.SIGTERM)
                self.assertEqual(session.wait_end(), ("signaled", signal.SIGTERM))
                data = session.file_bytes()
                self.assertTrue(data.startswith(b"Old Mode 0x"))
                if not data.endswith(b"\n"):
                    cut.append((attempt, data[-40:]))
            finally:
                session.close()
        self.assertEqual(cut, [], "runs whose report ends in a cut line")


if __name__ == "__main__":
    main()
