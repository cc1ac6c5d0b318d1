#include "console/unix/input_reader.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "console/parser/input_parser.h"
#include "console/parser/sequence_framing.h"
#include "console/unix/input_queue.h"
#include "console/unix/job_control.h"
#include "console/unix/keyboard_protocol.h"
#include "console/unix/record_queue.h"
#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"
#include "console/unix/terminal_drain.h"
#include "console/unix/tracking_writer.h"
#include "console/unix/window_size.h"

namespace {

uint8_t abInput[kInputBufferBytes];
size_t ibFirst = 0; // the unparsed bytes are abInput[ibFirst, ibFirst + cbBuffered)
size_t cbBuffered = 0;
uint32_t msLastByte = 0; // when the last byte came in: the Escape wait runs from it
bool fInputEnded = false;
bool fResizePending = false; // a window change not yet looked at for want of room
RecordQueue queue;
InputParserState parserState;
bool fParserReady = false;

uint32_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Parses whole inputs from the front of the buffer while the queue has room
// for the most one input can make; bytes that do not fit wait in the buffer.
// Every input has the time of the last read: the bytes of a read came
// together, and the two clicks of a double click come in reads of their own.
void ParseBufferedInput(bool fNoMoreBytes)
{
    if (cbBuffered > 0) {
        const bool fMouseOn = (LayerInputModeBits() & ENABLE_MOUSE_INPUT) != 0;
        const BufferTaken taken = QueueParsedInput(&queue, &parserState, abInput + ibFirst, cbBuffered,
                                                   fNoMoreBytes, msLastByte, fMouseOn);
        ibFirst += taken.cbTaken;
        cbBuffered -= taken.cbTaken;
    }
    if (cbBuffered == 0)
        ibFirst = 0;
}

// The wait for the next byte of what is buffered, or of an input whose
// bytes were all taken.
int WaitForRestMs(const uint8_t *pb, size_t cb)
{
    const bool fEscapesOnly = cb >= 1 && cb <= 2 && pb[0] == kEsc && pb[cb - 1] == kEsc;
    return fEscapesOnly ? kEscapeWaitMs : kSequenceWaitMs;
}

// Decides what waits for bytes that did not come.
void DecidePendingInput()
{
    ParseBufferedInput(true);
    if (cbBuffered == 0)
        EndInputAfterPause(&parserState);
}

// The answers to the layer's keyboard questions end with the device
// attributes; answers that come after the wait are taken and ignored.
void HandOverTerminalReplies()
{
    TerminalReplies &replies = parserState.replies;
    if (!replies.fDeviceAttributes)
        return;
    if (AreKeyboardRepliesAwaited())
        TakeKeyboardReplies(&replies);
    replies = TerminalReplies{};
}

void HandleSignalEvents()
{
    const unsigned events = TakeSignalEvents();
    // Popped (at a stop, or as the mode went), the flags are the terminal's
    // own again; once pushed again, the read-back reply sets them.
    if (TakeKittyKeyboardPopped())
        parserState.uKeyboardFlags = 0;
    // No SIGWINCH will say that the size changed: look each time.
    if (IsWindowSizePolled())
        fResizePending = true;
    if (events & kSignalContinued) {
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
            PushRecord(&queue, ir);
        }
    }
}

// Takes what the terminal has. A hang-up or the end of the input ends it
// for good.
void ReadTerminalBytes(int fd)
{
    if (ibFirst > 0) {
        memmove(abInput, abInput + ibFirst, cbBuffered);
        ibFirst = 0;
    }
    ssize_t cbRead = read(fd, abInput + cbBuffered, sizeof(abInput) - cbBuffered);
    if (cbRead > 0) {
        cbBuffered += static_cast<size_t>(cbRead);
        msLastByte = NowMs();
    } else if (cbRead == 0) {
        fInputEnded = true;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        fInputEnded = true;
    }
}

} // namespace

bool ReadInputRecords(INPUT_RECORD *pirOut, DWORD cMax, DWORD *pcRead)
{
    if (!fParserReady) {
        InitInputParser(&parserState);
        ClearRecordQueue(&queue);
        fParserReady = true;
    }
    const int fd = ConsoleTerminalFd();
    for (;;) {
        HandleSignalEvents();
        ParseBufferedInput(false);
        HandOverTerminalReplies();
        NoteReaderInput(&parserState, abInput + ibFirst, cbBuffered);
        if (queue.cRecords > 0) {
            *pcRead = static_cast<DWORD>(TakeRecords(&queue, pirOut, cMax));
            return true;
        }
        if (fInputEnded) {
            if (cbBuffered == 0)
                return false;
            ParseBufferedInput(true);
            continue;
        }

        int msWait = -1;
        if (cbBuffered > 0 || IsInputUnfinished(parserState)) {
            // The buffered bytes start an input that is not complete yet.
            const int msLimit = WaitForRestMs(abInput + ibFirst, cbBuffered);
            const uint32_t msWaited = NowMs() - msLastByte;
            if (cbBuffered == sizeof(abInput) || msWaited >= static_cast<uint32_t>(msLimit)) {
                DecidePendingInput();
                continue;
            }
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
        if (cReady < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        if (cReady == 0) {
            // The answers' wait is over once its time is up and nothing more
            // has come: what the terminal had sent by then was read first.
            if (fAwaitingReplies && KeyboardRepliesMsLeft() == 0)
                TakeKeyboardReplies(nullptr);
            continue; // the other waits are decided above, against the clock
        }
        if (apfd[0].revents & POLLNVAL)
            fInputEnded = true;
        else if (apfd[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const size_t cbBefore = cbBuffered;
            ReadTerminalBytes(fd);
            // A hang-up that leaves nothing to read is the end.
            if (cbBuffered == cbBefore && (apfd[0].revents & (POLLHUP | POLLERR)))
                fInputEnded = true;
        }
    }
}
