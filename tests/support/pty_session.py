"""A program run on a pseudo-terminal the way a job-control shell runs it:
the one harness of the tests that drive a terminal, the host's programs and
the .exe files under Wine's console alike. POSIX only; standard library only.

The test process holds the master side. A session leader of our own (a forked
child) makes the slave its controlling terminal and starts the program in a
process group of its own, in the terminal's foreground, as a shell would; the
leader then reports the program's stops, continues and ending on a pipe. So
signals such as SIGTSTP really stop the program (a process group without a
shell above it would be orphaned and could not be stopped), and the tests need
no terminal of their own.
"""

import fcntl
import os
import re
import resource
import select
import signal
import socket
import struct
import termios
import time

from waiting import DEFAULT_TIMEOUT, Timeout, wait_until  # noqa: F401 (Timeout: for the tests)

# A report line: the monitor's own texts.
REPORT_LINE = re.compile(
    r"^(Old Mode 0x[0-9a-f]{8}|Key event: key (pressed|released)|Mouse event: .+|"
    r"Resize event|Console screen buffer is \d+ columns by \d+ rows\.|[A-Za-z]+)$")

# A control sequence the layer writes: CSI ? <modes> h|l.
PRIVATE_MODE = re.compile(rb"\x1b\[\?([0-9;]+)([hl])")
# Any of them, and the cursor save (ESC 7).
ANY_CSI = re.compile(rb"\x1b\[[0-9;?<>]*[ -/]*[@-~]|\x1b7")


def termios_bytes(fd):
    """The terminal's settings as the kernel holds them, byte for byte."""
    return fcntl.ioctl(fd, termios.TCGETS, bytes(64))


def set_window_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def tracking_left_on(output):
    """Private modes the program turned on (h) and did not turn off (l) after."""
    state = {}
    for modes, action in PRIVATE_MODE.findall(output):
        for mode in modes.split(b";"):
            state[int(mode)] = action == b"h"
    return sorted(m for m, on in state.items() if on)


def modes_turned_on(output):
    return sorted({int(m) for modes, a in PRIVATE_MODE.findall(output) if a == b"h"
                   for m in modes.split(b";")})


def report_lines(output):
    """The whole lines of text in what the program wrote, control sequences
    left out; a line still being written is not one yet."""
    text = ANY_CSI.sub(b"", output).decode("utf-8", "replace").replace("\r\n", "\n")
    return [line for line in text.split("\n")[:-1] if line != ""]


def read_available(fd):
    """Everything a non-blocking descriptor holds now (b"" at its end or on a
    hang-up)."""
    data = b""
    try:
        while True:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            data += chunk
    except (BlockingIOError, OSError):
        pass
    return data


IFLAG, OFLAG, CFLAG, LFLAG, ISPEED, OSPEED, CC = range(7)
IUTF8 = getattr(termios, "IUTF8", 0o40000)


def odd_cooked(attrs):
    """Echo off, and settings a recomputed "sane" terminal would not have."""
    attrs[LFLAG] &= ~termios.ECHO
    attrs[IFLAG] |= termios.IXOFF
    attrs[IFLAG] &= ~IUTF8
    attrs[CC][termios.VINTR] = b"\x07"
    attrs[CC][termios.VMIN] = 5
    attrs[CC][termios.VTIME] = 3


def raw(attrs):
    """Raw, as tty.setraw makes a terminal: no line editing, no echo, no
    signals from keys, eight-bit bytes through unchanged."""
    attrs[IFLAG] &= ~(termios.BRKINT | termios.ICRNL | termios.INPCK | termios.ISTRIP | termios.IXON)
    attrs[OFLAG] &= ~termios.OPOST
    attrs[CFLAG] &= ~(termios.CSIZE | termios.PARENB)
    attrs[CFLAG] |= termios.CS8
    attrs[LFLAG] &= ~(termios.ECHO | termios.ICANON | termios.IEXTEN | termios.ISIG)
    attrs[CC][termios.VMIN] = 1
    attrs[CC][termios.VTIME] = 0


# What a terminal answers and keeps state for: CSI, its private marker, its
# parameters, intermediates and final byte.
TERMINAL_CONTROL = re.compile(rb"\x1b\[([?<>=]?)([0-9;:]*)([ -/]*)([@-~])")
KITTY_PUSH = b"\x1b[>31u"
KITTY_POP = b"\x1b[<u"
WIN32_ON = b"\x1b[?9001h"
WIN32_OFF = b"\x1b[?9001l"
# The cursor saved (ESC 7) before the flags question, which some terminals
# take for "restore cursor".
SAVE_CURSOR = b"\x1b7"
KITTY_QUERY = SAVE_CURSOR + b"\x1b[?u"
KEYBOARD_QUERIES = KITTY_QUERY + b"\x1b[?9001$p\x1b[c"
ENDING_QUESTION = b"\x1b[c"

# DECRQM states.
MODE_NOT_RECOGNIZED, MODE_SET, MODE_RESET, MODE_PERMANENTLY_SET, MODE_PERMANENTLY_RESET = range(5)


class AnsweringTerminal:
    """The terminal's side of the questions a program asks, played by the
    test: the answers, and the keyboard state a terminal keeps.

    kitty: the flags granted to a push (a mask; None: the kitty keyboard
    protocol is unknown). win32: the DECRQM state of win32-input-mode (None:
    DECRQM is not answered at all). da1: whether primary device attributes
    are answered. While held, answers are kept back until release(). late:
    seconds that all it sends (answers, and what the test sends through
    PtySession.send_late) takes to arrive, in order, as over a slow link."""

    def __init__(self, kitty=None, win32=None, da1=True, held=False, late=0):
        self.late = late
        self.kitty = kitty
        self.win32 = win32
        self.da1 = da1
        self.held = held
        self.stack = []            # the kitty flags pushed, last on top
        self.win32_on = win32 in (MODE_SET, MODE_PERMANENTLY_SET)
        self.bad_pops = 0          # pops of entries no one pushed
        self.questions = 0         # device attributes asked for
        self.read_back = False     # the flags of the last push read back, the reply sent
        self._read_back_due = False
        self._tail = b""
        self._answers = b""

    def flags(self):
        return self.stack[-1] if self.stack else 0

    def is_keyboard_on(self):
        """Whether the program has turned a keyboard protocol on, and (for the
        kitty protocol) been sent the flags it asked for after its push: only
        then does it read keys as the flags say. The push and the query are
        two writes; a key sent between them is read as before."""
        return (bool(self.stack) and self.read_back) or (self.win32_on and self.win32 == MODE_RESET)

    def is_as_found(self):
        return (not self.stack and self.bad_pops == 0 and
                self.win32_on == (self.win32 in (MODE_SET, MODE_PERMANENTLY_SET)))

    def release(self):
        self.held = False

    def take_held(self):
        """The answers held back so far, for the test to send itself."""
        answers, self._answers = self._answers, b""
        return answers

    def feed(self, data):
        """Takes what the program wrote; a sequence cut at the end waits for
        its rest."""
        data = self._tail + data
        end = 0
        for match in TERMINAL_CONTROL.finditer(data):
            self._act(*match.groups())
            end = match.end()
        escape = data.rfind(b"\x1b", end)
        self._tail = data[escape:] if escape >= 0 and len(data) - escape < 64 else b""

    def hold_back(self, answers):
        self._answers = answers + self._answers
        if self.read_back:  # the read-back reply is not all sent yet
            self.read_back, self._read_back_due = False, True

    def take_answers(self):
        if self.held:
            return b""
        answers, self._answers = self._answers, b""
        if answers and self._read_back_due:
            self.read_back, self._read_back_due = True, False
        return answers

    def _act(self, marker, params, intermediates, final):
        if final == b"u" and self.kitty is not None:
            if marker == b"?":
                self._answers += b"\x1b[?%du" % self.flags()
                self._read_back_due = bool(self.stack)
            elif marker == b">":
                self.stack.append(int(params or b"0") & self.kitty)
                self.read_back = False
            elif marker == b"<":
                count = int(params or b"1")
                self.bad_pops += max(0, count - len(self.stack))
                del self.stack[max(0, len(self.stack) - count):]
                self.read_back = self._read_back_due = False
        elif final == b"p" and marker == b"?" and intermediates == b"$" and self.win32 is not None:
            mode = int(params or b"0")
            state = MODE_NOT_RECOGNIZED
            if mode == 9001:
                state = self.win32
                if state in (MODE_SET, MODE_RESET):
                    state = MODE_SET if self.win32_on else MODE_RESET
            self._answers += b"\x1b[?%d;%d$y" % (mode, state)
        elif final == b"c" and marker == b"" and params in (b"", b"0"):
            self.questions += 1
            if self.da1:
                self._answers += b"\x1b[?62;22c"
        elif final in b"hl" and marker == b"?" and self.win32 in (MODE_SET, MODE_RESET):
            if b"9001" in params.split(b";"):
                self.win32_on = final == b"h"

    def key(self, char):
        """The bytes of a key pressed and released, as this terminal sends
        them now."""
        code = ord(char)
        if self.win32_on:
            vk = ord(char.upper())
            return b"\x1b[%d;0;%d;1;0;1_\x1b[%d;0;%d;0;0;1_" % (vk, code, vk, code)
        if self.flags() & 2:  # event types, as kitty sends them with all five flags
            return b"\x1b[%d;;%du\x1b[%d;1:3u" % (code, code, code)
        return char.encode()


def kitty_terminal(**kwargs):
    """A terminal that speaks the kitty keyboard protocol, grants every flag
    and knows DECRQM but not win32-input-mode."""
    return AnsweringTerminal(kitty=31, win32=MODE_NOT_RECOGNIZED, **kwargs)


def win32_terminal(**kwargs):
    """A terminal that knows win32-input-mode and has it off."""
    return AnsweringTerminal(win32=MODE_RESET, **kwargs)


def key_bytes(terminal, char):
    return terminal.key(char) if terminal is not None else char.encode()


class PtySession:
    """One run of a program. stdin: 'pty', 'devnull', 'file', 'empty', 'pipe',
    'socket', 'directory' or 'closed'; stdout: 'pty', 'file', 'pipe', 'devfull'
    or 'closed'. controlling=False starts it in a session without a
    controlling terminal. env: variables to set (None as a value: unset);
    file_size_limit: RLIMIT_FSIZE in bytes, as "ulimit -f" sets it.
    terminal: an AnsweringTerminal that answers what the program asks (None:
    no answer ever comes, as from a terminal that knows none of the
    questions)."""

    def __init__(self, argv, stdin="pty", stdout="pty", setup_termios=None,
                 size=(80, 24), controlling=True, workdir=None, commands=False,
                 env=None, file_size_limit=None, terminal=None):
        self.terminal = terminal
        self.argv = argv
        self.env_changes = env or {}
        self.file_size_limit = file_size_limit
        self.master, self.slave = os.openpty()
        os.set_blocking(self.master, False)
        set_window_size(self.slave, *size)
        if setup_termios is not None:
            attrs = termios.tcgetattr(self.slave)
            setup_termios(attrs)
            termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.termios_before = termios_bytes(self.slave)
        self.output = b""          # what the program wrote to the terminal
        self.piped = b""           # what it wrote to a pipe for stdout
        self.pid = None
        self.status = None         # ("exited", n) or ("signaled", n)
        self.events = []
        self._events_buf = b""
        self._in_flight = []       # (when due, bytes) on their way from a late terminal
        self.stdout_path = None
        self.stdout_pipe = None
        self.stdin_pipe = None
        self.commands = None       # the test's end of a pipe on the program's descriptor 3
        self.peer = None           # the test's end of a socket on the program's stdin
        self.stdout_kind = stdout
        commands_fd = None
        if commands:
            commands_fd, self.commands = os.pipe()
        workdir = workdir or os.environ.get("TMPDIR", "/tmp")

        in_fd = out_fd = None
        if stdin == "devnull":
            in_fd = os.open(os.devnull, os.O_RDONLY)
        elif stdin in ("file", "empty"):
            path = os.path.join(workdir, "tamsel-stdin-%d" % os.getpid())
            with open(path, "wb") as f:
                f.write(b"abc\n" if stdin == "file" else b"")
            in_fd = os.open(path, os.O_RDONLY)
            os.unlink(path)
        elif stdin == "pipe":
            r, w = os.pipe()
            in_fd, self.stdin_pipe = r, w
        elif stdin == "socket":
            ours, theirs = socket.socketpair()
            self.peer = ours.detach()
            in_fd = theirs.detach()
        elif stdin == "directory":
            in_fd = os.open(workdir, os.O_RDONLY | os.O_DIRECTORY)
        if stdout == "devfull":
            out_fd = os.open("/dev/full", os.O_WRONLY)
        elif stdout == "file":
            self.stdout_path = os.path.join(workdir, "tamsel-stdout-%d-%d" % (os.getpid(), id(self)))
            out_fd = os.open(self.stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        elif stdout == "pipe":
            r, w = os.pipe()
            out_fd, self.stdout_pipe = w, r
            os.set_blocking(r, False)

        ev_r, ev_w = os.pipe()
        leader = os.fork()
        if leader == 0:
            try:
                os.close(ev_r)
                self._lead(ev_w, stdin, in_fd, out_fd, controlling, commands_fd)
            finally:
                os._exit(127)
        self.leader = leader
        os.close(ev_w)
        self.events_fd = ev_r
        os.set_blocking(ev_r, False)
        for fd in (in_fd, out_fd, commands_fd):
            if fd is not None:
                os.close(fd)
        self.wait_event(lambda e: e[0] == "pid", what="the program to start")

    # --- inside the leader ---------------------------------------------------

    def _lead(self, ev_w, stdin, in_fd, out_fd, controlling, commands_fd):
        os.close(self.master)
        for fd in (self.stdout_pipe, self.stdin_pipe, self.commands, self.peer):
            if fd is not None:
                os.close(fd)  # the test's ends: a pipe must break when the test closes its end
        # The hang-up of our terminal reaches the session leader too.
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        os.setsid()
        if controlling:
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        child = os.fork()
        if child == 0:
            try:
                self._exec_program(stdin, in_fd, out_fd, controlling, ev_w, commands_fd)
            finally:
                os._exit(127)
        for fd in (in_fd, out_fd, commands_fd):
            if fd is not None:
                os.close(fd)
        try:
            os.setpgid(child, child)
        except OSError:
            pass
        os.write(ev_w, b"pid %d\n" % child)
        while True:
            _, st = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
            if os.WIFSTOPPED(st):
                os.write(ev_w, b"stopped %d\n" % os.WSTOPSIG(st))
            elif os.WIFCONTINUED(st):
                os.write(ev_w, b"continued 0\n")
            elif os.WIFSIGNALED(st):
                os.write(ev_w, b"signaled %d\n" % os.WTERMSIG(st))
                os._exit(0)
            elif os.WIFEXITED(st):
                os.write(ev_w, b"exited %d\n" % os.WEXITSTATUS(st))
                os._exit(0)

    def _exec_program(self, stdin, in_fd, out_fd, controlling, ev_w, commands_fd):
        os.close(ev_w)
        os.setpgid(0, 0)
        if controlling:
            # Taking the foreground from the background needs SIGTTOU held off.
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(self.slave, os.getpid())
        for sig in range(1, signal.NSIG):
            try:
                signal.signal(sig, signal.SIG_DFL)
            except (OSError, ValueError, RuntimeError):
                pass
        signal.pthread_sigmask(signal.SIG_SETMASK, [])
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # crash signals leave no core files
        if self.file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (self.file_size_limit, self.file_size_limit))
        if stdin == "pty":
            os.dup2(self.slave, 0)
        elif stdin == "closed":
            os.close(0)
        else:
            os.dup2(in_fd, 0)
        if self.stdout_kind == "closed":
            os.close(1)
        else:
            os.dup2(out_fd if out_fd is not None else self.slave, 1)
        os.dup2(self.slave, 2)
        if commands_fd is not None:
            os.dup2(commands_fd, 3)
        os.closerange(3 if commands_fd is None else 4, 1024)
        # In a sanitizer build the sanitizer takes the crash signals first and
        # the layer leaves a handler it finds alone; let the crash signals be
        # the layer's, as in a plain build.
        env = dict(os.environ)
        crash_flags = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), crash_flags]))
        for name, value in self.env_changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        os.execve(self.argv[0], self.argv, env)

    # --- in the test -----------------------------------------------------------

    def _deliver_due(self):
        while self._in_flight and self._in_flight[0][0] <= time.monotonic() and self.master is not None:
            due, data, read_back = self._in_flight.pop(0)
            try:
                while data:
                    data = data[os.write(self.master, data):]
            except BlockingIOError:
                self._in_flight.insert(0, (due, data, read_back))  # the input queue is full: the rest next time
                return
            except OSError:
                return  # hung up
            if read_back and self.terminal.stack:
                self.terminal.read_back = True

    def send_late(self, data, read_back=False):
        """Sends the bytes through the late terminal: they arrive after its
        delay, behind everything it sent before (read_back: they hold the
        flags read back, which count as sent once they arrive)."""
        self._in_flight.append((time.monotonic() + self.terminal.late, data, read_back))

    def wait_delivered(self):
        """Until all that a late terminal has on its way has arrived."""
        self.pump_until(lambda: not self._in_flight, what="the late bytes to arrive")

    def _pump(self, timeout):
        if self._in_flight:
            timeout = max(0, min(timeout, self._in_flight[0][0] - time.monotonic()))
        fds = [fd for fd in (self.master, self.events_fd) if fd is not None]
        if self.stdout_pipe is not None:
            fds.append(self.stdout_pipe)
        ready, _, _ = select.select(fds, [], [], timeout)
        if self.master is not None and self.master in ready:
            data = read_available(self.master)
            self.output += data
            if self.terminal is not None:
                self.terminal.feed(data)
        self._answer()
        if self.stdout_pipe is not None and self.stdout_pipe in ready:
            self.piped += read_available(self.stdout_pipe)
        if self.events_fd in ready:
            try:
                self._events_buf += os.read(self.events_fd, 4096)
            except (BlockingIOError, OSError):
                pass
            while b"\n" in self._events_buf:
                line, self._events_buf = self._events_buf.split(b"\n", 1)
                name, value = line.decode().split()
                event = (name, int(value))
                self.events.append(event)
                if name == "pid":
                    self.pid = event[1]
                elif name in ("exited", "signaled"):
                    self.status = event

    def _answer(self):
        if self.terminal is None or self.master is None:
            return
        read_back = self.terminal.read_back
        answers = self.terminal.take_answers()
        if answers and self.terminal.late:
            completes = self.terminal.read_back and not read_back
            self.terminal.read_back = read_back
            self.send_late(answers, completes)
            answers = b""
        self._deliver_due()
        try:
            while answers:
                answers = answers[os.write(self.master, answers):]
        except BlockingIOError:
            self.terminal.hold_back(answers)  # the input queue is full: the rest goes next time
        except OSError:
            pass  # hung up

    def pump_until(self, predicate, timeout=DEFAULT_TIMEOUT, what="condition", give_up=None,
                   detail=None):
        """Reads what the program writes until predicate() holds (wait_until:
        give_up, and detail for the failure, which shows the output so far
        unless given)."""
        return wait_until(predicate, timeout, what, step=lambda left: self._pump(min(left, 0.01)),
                          give_up=give_up,
                          detail=detail or (lambda: "output so far: %r" % self.text()))

    def ended(self):
        """Whether the program has ended; what it wrote that can be read now
        is read first, for a wait that gives up on the end."""
        if self.status is None:
            return False
        self._pump(0)
        return True

    def read_until_quiet(self, quiet=0.5, timeout=DEFAULT_TIMEOUT):
        """Reads until nothing has come for quiet seconds: what others on the
        terminal (a console host, say) still draw once the program has ended."""
        deadline = time.monotonic() + timeout
        last_news = time.monotonic()
        while True:
            now = time.monotonic()
            if now - last_news >= quiet or now >= deadline:
                return
            before = len(self.text())
            self._pump(min(quiet - (now - last_news), deadline - now))
            if len(self.text()) != before:
                last_news = time.monotonic()

    def wait_event(self, predicate, timeout=DEFAULT_TIMEOUT, what="an event"):
        seen = len(self.events)

        def found():
            return any(predicate(e) for e in self.events[seen:]) or (
                what == "the program to start" and self.pid is not None)
        self.pump_until(found, timeout, what)

    def text(self):
        return self.output + self.piped

    def lines(self):
        """Report lines written to the terminal or to the stdout pipe."""
        return report_lines(self.output) + report_lines(self.piped)

    def file_bytes(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def file_lines(self):
        return self.file_bytes().decode("utf-8", "replace").split("\n")[:-1]

    def send(self, data):
        view = memoryview(data)
        while view:
            try:
                n = os.write(self.master, view)
                view = view[n:]
            except BlockingIOError:
                self._pump(0.01)

    def wait_lines(self, count, timeout=DEFAULT_TIMEOUT, source=None):
        source = source or self.lines
        self.pump_until(lambda: len(source()) >= count, timeout,
                        "%d report lines" % count)
        return source()

    def bytes_read(self):
        """How many bytes the program has read so far, by its read calls."""
        with open("/proc/%d/io" % self.pid) as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        raise AssertionError("no rchar in /proc/%d/io" % self.pid)

    def send_and_wait_read(self, data, timeout=DEFAULT_TIMEOUT):
        """Sends the bytes and waits until the program's reads have taken
        them (the bytes that reach the terminal's input queue are not yet read
        and the queue may still look empty just after a write)."""
        target = self.bytes_read() + len(data)
        self.send(data)
        self.pump_until(lambda: self.bytes_read() >= target, timeout, "the input to be read")

    def is_raw(self):
        return not (termios.tcgetattr(self.slave)[3] & termios.ICANON)

    def wait_raw(self, sequence=None, timeout=DEFAULT_TIMEOUT):
        """Until the run's mode is in force (and, if given, that sequence sent)."""
        self.pump_until(self.is_raw, timeout, "the terminal to be set raw")
        if sequence is not None:
            self.pump_until(lambda: sequence in self.output, timeout, "%r" % sequence)

    def kill(self, sig):
        os.kill(self.pid, sig)

    def wait_end(self, timeout=DEFAULT_TIMEOUT):
        self.pump_until(lambda: self.status is not None, timeout, "the program to end")
        self._pump(0)
        return self.status

    def termios_now(self):
        return termios_bytes(self.slave)

    def queued_input(self):
        """How many bytes the terminal holds that no one has read yet (in
        line mode: those of whole lines only)."""
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, bytes(4)))[0]

    def wait_queued(self, count, timeout=DEFAULT_TIMEOUT):
        self.pump_until(lambda: self.queued_input() >= count, timeout,
                        "%d bytes queued on the terminal" % count)

    def next_reader_sees(self):
        """What a program reading the terminal next (a shell's line editor,
        in raw mode) would get straight away. Leaves the settings as found."""
        attrs = termios.tcgetattr(self.slave)
        raw = [list(a) if isinstance(a, list) else a for a in attrs]
        raw[LFLAG] &= ~termios.ICANON
        raw[CC][termios.VMIN] = 0
        raw[CC][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, raw)
        try:
            data = b""
            while True:
                chunk = os.read(self.slave, 65536)
                if not chunk:
                    return data
                data += chunk
        finally:
            termios.tcsetattr(self.slave, termios.TCSANOW, attrs)

    def close_master(self):
        os.close(self.master)
        self.master = None

    def close(self):
        """Ends whatever is still running and frees the terminal: the
        program's whole process group (what it started there too) while it
        runs, and the leader."""
        if self.pid is not None and self.status is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                self.pump_until(lambda: self.status is not None, 5, "the program to be killed")
            except (Timeout, OSError, ValueError):
                pass
        try:
            os.kill(self.leader, signal.SIGKILL)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.leader, 0)
        except ChildProcessError:
            pass
        for fd in (self.master, self.slave, self.events_fd, self.stdout_pipe, self.stdin_pipe,
                   self.commands, self.peer):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.master = None
        if self.stdout_path and os.path.exists(self.stdout_path):
            os.unlink(self.stdout_path)
