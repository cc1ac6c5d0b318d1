"""The terminal's side of the questions a program asks it, played by a test:
the answers a terminal gives and the keyboard state it keeps, for the runs
on a pseudo-terminal (pty_session.py). Standard library only."""

import re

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
