#include "console/unix/terminal_drain.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "console/unix/ending_input.h"
#include "console/unix/keyboard_protocol.h"
#include "console/unix/monotonic_clock.h"
#include "console/unix/terminal_device.h"
#include "console/unix/terminal_write.h"
#include "console/unix/tracking.h"

namespace {

volatile sig_atomic_t fReaderPasteOpen = 0; // the reader has read the start of a paste, not its end
// Where the reader stands, for an ending on the main line (NoteReaderInput).
const InputParserState *pReaderState = nullptr;
const uint8_t *pbReaderUnparsed = nullptr;
size_t cbReaderUnparsed = 0;

// Whether the terminal's answer to a question now would be read, not
// echoed or held for a line: input is raw.
bool IsInputRaw(int fd)
{
    termios tio;
    return tcgetattr(fd, &tio) == 0 && !(tio.c_lflag & (ICANON | ECHO));
}

// Asks device attributes at an ending, where an answer is sure to come (the
// terminal answered one before, or its answer to the first questions is
// still awaited) and will be read. One try, with no wait for room: the
// terminal takes the question at once or the drain does without it, even on
// a blocking descriptor, whose write could otherwise wait for ever on a
// terminal that holds its output. True when the question went out whole.
bool AskEndingQuestion(int fd)
{
    if (IsDumbTerminal() || !(AnswersDeviceAttributes() || AreKeyboardRepliesAwaited()) || !IsInputRaw(fd))
        return false;
    const size_t cch = sizeof(kEndingQuestion) - 1;
    return WriteWithinWait(fd, kEndingQuestion, cch, 0, nullptr) == cch;
}

// A terminal may still be writing what was sent for the run (the rest of a
// paste, mouse reports sent before tracking went off, a key let go, answers
// to the questions): read it through the parser and throw it away until
// the terminal has been quiet for kDrainQuietMs, with every answer awaited
// in and no paste open, for at most kDrainLimitMs. Answers to the first
// questions are awaited until their wait is over; a terminal that has not
// answered by then answers nothing, and nothing more is awaited of it. Only
// poll, read, write, tcgetattr and clock_gettime: signal handlers call this.
// Reading from the background would stop the process, so it is not tried.
void DrainUnreadInput(int fd, EndingInput *pInput)
{
    const pid_t pgrp = tcgetpgrp(fd);
    if (pgrp >= 0 && pgrp != getpgrp())
        return;
    // A read that would stop the process fails instead.
    sigset_t setTtin, setOld;
    sigemptyset(&setTtin);
    sigaddset(&setTtin, SIGTTIN);
    sigprocmask(SIG_BLOCK, &setTtin, &setOld);
    const int64_t msStart = MonotonicMs();
    const bool fFirstAwaited = AreKeyboardRepliesAwaited();
    const bool fAsked = AskEndingQuestion(fd);
    unsigned cAwaited = (fFirstAwaited ? 1u : 0u) + (fAsked ? 1u : 0u);
    for (;;) {
        const int msLeft = static_cast<int>(kDrainLimitMs - (MonotonicMs() - msStart));
        if (msLeft <= 0)
            break;
        int msFirstLeft = 0; // of the first questions' wait, while their answer is awaited
        if (fFirstAwaited && pInput->cDeviceAttributes == 0)
            msFirstLeft = KeyboardRepliesMsLeft();
        const bool fAnswersDue = pInput->cDeviceAttributes < cAwaited &&
                                 (!fFirstAwaited || msFirstLeft > 0 || pInput->cDeviceAttributes > 0);
        const bool fWaiting = fAnswersDue || IsEndingPasteOpen(*pInput);
        int msWait = fWaiting ? msLeft : kDrainQuietMs;
        // A terminal that writes a paste in parts may send the next part only
        // once something wakes it (output, a key): while one is open, quiet
        // asks again, and that answer is awaited too.
        const bool fPasteOpen = IsEndingPasteOpen(*pInput);
        if (fPasteOpen && fAsked && msWait > kDrainQuietMs)
            msWait = kDrainQuietMs;
        if (msFirstLeft > 0 && msWait > msFirstLeft)
            msWait = msFirstLeft;
        pollfd pfd = {fd, POLLIN, 0};
        const int cReady = poll(&pfd, 1, msLeft < msWait ? msLeft : msWait);
        if (cReady < 0 && errno == EINTR)
            continue;
        if (cReady == 0 && fWaiting) {
            if (fPasteOpen && fAsked && msWait == kDrainQuietMs && AskEndingQuestion(fd))
                cAwaited++;
            continue; // a wait ran out: look again at what is still awaited
        }
        if (cReady <= 0 || !(pfd.revents & POLLIN))
            break; // quiet for the interval, or hung up
        size_t cbRoom;
        uint8_t *pb = EndingInputSpace(pInput, &cbRoom);
        const ssize_t cbRead = read(fd, pb, cbRoom);
        if (cbRead > 0)
            TakeEndingInput(pInput, static_cast<size_t>(cbRead));
        else if (!(cbRead < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)))
            break;
    }
    if (pInput->cDeviceAttributes > 0)
        NoteDeviceAttributesAnswered();
    sigprocmask(SIG_SETMASK, &setOld, nullptr);
}

} // namespace

void NoteReaderInput(const InputParserState *pState, const uint8_t *pbUnparsed, size_t cbUnparsed)
{
    pReaderState = pState;
    pbReaderUnparsed = pbUnparsed;
    cbReaderUnparsed = cbUnparsed;
    fReaderPasteOpen = IsPasteOpen(*pState) ? 1 : 0;
}

void DrainEndingInput(int fd)
{
    EndingInput input;
    StartEndingInput(&input, pReaderState, fReaderPasteOpen != 0, pbReaderUnparsed, cbReaderUnparsed);
    DrainUnreadInput(fd, &input);
    fReaderPasteOpen = 0;
}

void DrainEndingInputFromSignal(int fd)
{
    EndingInput input;
    StartEndingInput(&input, nullptr, fReaderPasteOpen != 0, nullptr, 0);
    DrainUnreadInput(fd, &input);
    fReaderPasteOpen = 0;
}

void DiscardUnreadInput(int fd)
{
    while (tcflush(fd, TCIFLUSH) != 0 && errno == EINTR) {
    }
}
