#include "console/unix/input_reader.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "console/parser/input_origin.h"
#include "console/parser/input_parser.h"
#include "console/parser/reader_buffer.h"
#include "console/unix/input_queue.h"
#include "console/unix/input_mode.h"
#include "console/unix/job_control.h"
#include "console/unix/keyboard_detection.h"
#include "console/unix/keyboard_protocol.h"
#include "console/unix/monotonic_clock.h"
#include "console/unix/record_queue.h"
#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"
#include "console/unix/terminal_drain.h"
#include "console/unix/tracking_writer.h"
#include "console/unix/window_size.h"

namespace {

ReaderBuffer buffer; // its last read's time is when the last byte came in: the waits run from it
bool fInputEnded = false;
bool fResizePending = false; // a window change not yet looked at for want of room
RecordQueue queue;
// The facts of the records the last read handed out, indexed like them.
InputRecordFacts aLastReadFacts[kRecordQueueCapacity];
size_t cLastReadFacts = 0;
bool fKeepFacts = false; // a view asked for them: the default view pays nothing for them
InputParserState parserState;
bool fParserReady = false;
int64_t msContinued = 0; // when the reader last put the run's mode back after a continue

// Whole inputs from the front of the buffer go to the queue while it has
// room for the most one input can make; bytes that do not fit wait in the
// buffer. Every input has the time of the last read: the bytes of a read
// came together, and the two clicks of a double click come in reads of
// their own.
BufferSink QueueSinkNow(QueueSink *pSink)
{
    *pSink = {&queue, (LayerInputModeBits() & ENABLE_MOUSE_INPUT) != 0, fKeepFacts};
    return ToBufferSink(pSink);
}

void ParseBufferedBytes(bool fNoMoreBytes)
{
    QueueSink sink;
    ParseBufferedInput(&buffer, &parserState, fNoMoreBytes, QueueSinkNow(&sink));
}

// Decides what waits for bytes that did not come.
void DecidePendingInput()
{
    QueueSink sink;
    DecideAfterPause(&buffer, &parserState, QueueSinkNow(&sink));
}

// The answers to the layer's keyboard questions end with the device
// attributes; answers that come after the wait are taken and ignored.
void HandOverTerminalReplies()
{
    TerminalReplies replies;
    if (TakeTerminalReplies(&parserState, &replies) && AreKeyboardRepliesAwaited())
        TakeKeyboardReplies(&replies);
}

void HandleSignalEvents()
{
    const unsigned events = TakeSignalEvents();
    // Popped (at a stop, or as the mode went), the flags are the terminal's
    // own again; once pushed again, the read-back reply sets them.
    if (TakeKittyKeyboardPopped())
        ResetKeyboardFlags(&parserState);
    // No SIGWINCH will say that the size changed: look each time.
    if (IsWindowSizePolled())
        fResizePending = true;
    if (events & kSignalContinued) {
        msContinued = MonotonicMs();
        ReapplyInputModeAfterContinue();
        fResizePending = true; // the size may have changed while stopped
    }
    if (events & kSignalWindowChanged)
        fResizePending = true;
    if (fResizePending && RecordQueueRoom(queue) > 0) {
        fResizePending = false;
        COORD coordSize;
        if (TakeWindowSizeChange(&coordSize)) {
            INPUT_RECORD ir;
            memset(&ir, 0, sizeof(ir));
            ir.EventType = WINDOW_BUFFER_SIZE_EVENT;
            ir.Event.WindowBufferSizeEvent.dwSize = coordSize;
            InputRecordFacts facts = {};
            facts.pszVia = kViaSize;
            PushRecord(&queue, ir, &facts);
        }
    }
}

// Takes what the terminal has. A hang-up or the end of the input ends it
// for good.
void ReadTerminalBytes(int fd)
{
    size_t cbRoom;
    uint8_t *const pbSpace = ReaderBufferSpace(&buffer, &cbRoom);
    ssize_t cbRead = read(fd, pbSpace, cbRoom);
    if (cbRead > 0) {
        AddReadBytes(&buffer, static_cast<size_t>(cbRead), ReaderNowMs());
    } else if (cbRead == 0) {
        fInputEnded = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        fInputEnded = true;
    }
}

} // namespace

uint32_t ReaderNowMs()
{
    // The parser's clock may wrap: only differences are looked at.
    return static_cast<uint32_t>(MonotonicMs());
}

void KeepRecordFacts()
{
    // Records queued before this have no facts.
    if (!fKeepFacts && queue.cRecords == 0)
        fKeepFacts = true;
}

void GetLastReadFacts(DWORD iRecord, InputRecordFacts *pFacts)
{
    *pFacts = iRecord < cLastReadFacts ? aLastReadFacts[iRecord] : InputRecordFacts{};
}

namespace {

void ReadyParser()
{
    if (fParserReady)
        return;
    InitInputParser(&parserState);
    SetLinuxConsoleKeys(&parserState, IsLinuxConsole());
    ClearReaderBuffer(&buffer);
    ClearRecordQueue(&queue);
    fParserReady = true;
}

enum class ReaderPass {
    kReached, // what the pass ran for has come about
    kEnded,   // the input has ended and every byte was parsed
    kWaited,  // more may have come: look again
};

// What a pass of the reader runs for: whether it has come about, asked once
// the bytes that came are parsed and their answers handed over, and how long
// at most to wait for it then (-1: no bound).
struct ReaderGoal {
    bool (*pfnReached)();
    int (*pfnMsLeft)();
};

bool IsRecordQueued()
{
    return queue.cRecords > 0;
}

int NoBound()
{
    return -1;
}

// How long a view's start waits at most for the first answers and the
// read-back of the flags pushed on their strength: a wait for each.
constexpr int kFirstAnswersWaitMs = 2 * kDetectWaitMs;
int64_t msFirstAnswersAwaited = 0; // when that wait began

// A stop's handler can take its drain's whole wait, and the stop itself any
// time: after a continue the wait begins again, for the answers to the
// questions the continue asks.
int FirstAnswersMsLeft()
{
    const int64_t msFrom = msContinued > msFirstAnswersAwaited ? msContinued : msFirstAnswersAwaited;
    const int64_t msLeft = kFirstAnswersWaitMs - (MonotonicMs() - msFrom);
    return msLeft > 0 ? static_cast<int>(msLeft) : 0;
}

// Whether the first answers are in, the reports they allow are on and the
// flags pushed were read back (the one flags reply after the first answers
// were handed over, which cleared them), or the wait is over.
bool IsFirstAnswersWaitOver()
{
    // A stop that came since this pass began has left the reports off until
    // its continue is handled, in the next pass.
    if (IsContinuePending())
        return false;
    if (FirstAnswersMsLeft() == 0)
        return true;
    if (AreKeyboardRepliesAwaited() || !IsRunModeApplied())
        return false;
    const unsigned trackOn = TrackingOn();
    if (trackOn != TrackingWanted(RunInputMode()))
        return false;
    return !(trackOn & kTrackKittyKeyboard) || parserState.replies.fKeyboardFlags;
}

// One pass of the reader: parses what has come, then, unless that reached
// the goal, waits for more bytes or for the first of the parser's, the
// answers' and the goal's waits to end.
ReaderPass RunReaderPass(int fd, const ReaderGoal &goal)
{
    HandleSignalEvents();
    ParseBufferedBytes(false);
    HandOverTerminalReplies();
    size_t cbUnparsed;
    const uint8_t *pbUnparsed = BufferedBytes(buffer, &cbUnparsed);
    NoteReaderInput(&parserState, pbUnparsed, cbUnparsed);
    if (goal.pfnReached())
        return ReaderPass::kReached;
    if (fInputEnded) {
        if (buffer.cbBuffered == 0)
            return ReaderPass::kEnded;
        ParseBufferedBytes(true);
        return ReaderPass::kWaited;
    }

    int msWait = goal.pfnMsLeft();
    const InputWait wait = BufferedInputWait(buffer, parserState);
    if (wait != InputWait::kNone) {
        // The buffered bytes start an input that is not complete yet, or
        // an input whose bytes were all taken has not ended.
        const int msLimit = wait == InputWait::kEscape ? kEscapeWaitMs : kSequenceWaitMs;
        const uint32_t msWaited = ReaderNowMs() - buffer.msLastRead;
        if (IsReaderBufferFull(buffer) || msWaited >= static_cast<uint32_t>(msLimit)) {
            DecidePendingInput();
            return ReaderPass::kWaited;
        }
        if (msWait < 0 || msWait > msLimit - static_cast<int>(msWaited))
            msWait = msLimit - static_cast<int>(msWaited);
    }
    if (IsWindowSizePolled() && (msWait < 0 || msWait > kWindowSizePollMs))
        msWait = kWindowSizePollMs;
    const bool fAwaitingReplies = AreKeyboardRepliesAwaited();
    if (fAwaitingReplies && (msWait < 0 || msWait > KeyboardRepliesMsLeft()))
        msWait = KeyboardRepliesMsLeft();

    pollfd apfd[2] = {{fd, POLLIN, 0}, {SignalWakeupFd(), POLLIN, 0}};
    const nfds_t cfd = apfd[1].fd >= 0 ? 2 : 1;
    const int cReady = poll(apfd, cfd, msWait);
    if (cReady < 0)
        return errno == EINTR || errno == EAGAIN ? ReaderPass::kWaited : ReaderPass::kEnded;
    if (cReady == 0) {
        // The answers' wait is over once its time is up and nothing more
        // has come: what the terminal had sent by then was read first.
        if (fAwaitingReplies && KeyboardRepliesMsLeft() == 0)
            TakeKeyboardReplies(nullptr);
        return ReaderPass::kWaited; // the other waits are decided above, against the clock
    }
    if (apfd[0].revents & POLLNVAL)
        fInputEnded = true;
    else if (apfd[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const size_t cbBefore = buffer.cbBuffered;
        ReadTerminalBytes(fd);
        // A hang-up that leaves nothing to read is the end.
        if (buffer.cbBuffered == cbBefore && (apfd[0].revents & (POLLHUP | POLLERR)))
            fInputEnded = true;
    }
    return ReaderPass::kWaited;
}

} // namespace

bool ReadInputRecords(INPUT_RECORD *pirOut, DWORD cMax, DWORD *pcRead)
{
    ReadyParser();
    const int fd = ConsoleTerminalFd();
    for (;;) {
        switch (RunReaderPass(fd, {IsRecordQueued, NoBound})) {
        case ReaderPass::kReached: {
            // Facts no view asked for are not copied: the default view's
            // read hands out its records alone.
            const size_t cTaken =
                TakeRecords(&queue, pirOut, cMax < kRecordQueueCapacity ? cMax : kRecordQueueCapacity,
                            fKeepFacts ? aLastReadFacts : nullptr);
            cLastReadFacts = fKeepFacts ? cTaken : 0;
            *pcRead = static_cast<DWORD>(cTaken);
            return true;
        }
        case ReaderPass::kEnded:
            return false;
        case ReaderPass::kWaited:
            break;
        }
    }
}

void AwaitFirstAnswers()
{
    ReadyParser();
    const int fd = ConsoleTerminalFd();
    // A buffer full of input that waits for room in the queue: the reads go
    // on with what is known.
    msFirstAnswersAwaited = MonotonicMs();
    while (!IsReaderBufferFull(buffer)) {
        if (RunReaderPass(fd, {IsFirstAnswersWaitOver, FirstAnswersMsLeft}) != ReaderPass::kWaited)
            return;
    }
}

uint32_t KeyboardFlagsInForce()
{
    return parserState.uKeyboardFlags;
}
