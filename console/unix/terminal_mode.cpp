#include "console/unix/terminal_mode.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "console/unix/ending_input.h"
#include "console/unix/fd_placement.h"
#include "console/unix/input_mode.h"
#include "console/unix/keyboard_detection.h"
#include "console/unix/report_file.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_write.h"
#include "console/unix/tracking.h"

namespace {

// Read by the signal handlers, hence sig_atomic_t; tioFound is written once,
// before any handler is installed, and only read after.
volatile sig_atomic_t fdTerminal = -1;
volatile sig_atomic_t fTermiosChanged = 0; // the terminal may differ from tioFound
volatile sig_atomic_t trackingOn = 0;      // kTrack* reports the terminal was asked for
volatile sig_atomic_t fRepliesAwaited = 0; // the keyboard questions are out, their answers not in
volatile sig_atomic_t fKittyPopped = 0;    // the kitty flags were popped since the reader last looked
// The terminal answered device attributes (to the first questions, or at an
// ending): one more such question is answered too.
volatile sig_atomic_t fAnswersDeviceAttributes = 0;
volatile sig_atomic_t fReaderPasteOpen = 0; // the reader has read the start of a paste, not its end
termios tioFound;
timespec tsQuestionsAsked; // written before fRepliesAwaited is set

bool fFound = false;
DWORD dwModeFound = 0;
DWORD dwLayerBits = 0;
bool fRunModeApplied = false; // a mode other than the found one is in force
DWORD dwRunMode = 0;
termios tioRun;
COORD coordLastReported = {0, 0};
bool fWindowSizePolled = false; // no SIGWINCH comes for this terminal
bool fExitRestoreRegistered = false;
bool fDumbTerminal = false;   // TERM=dumb: the terminal understands no control sequence
bool fQuestionsAsked = false; // once a run
unsigned trackKeyboard = 0;   // the keyboard protocol the answers allow (kTrackKeyboard bits)
// Where the reader stands, for an ending on the main line (NoteReaderInput).
const InputParserState *pReaderState = nullptr;
const uint8_t *pbReaderUnparsed = nullptr;
size_t cbReaderUnparsed = 0;

bool IsSameDevice(int fd, const struct stat &stInput)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == stInput.st_rdev;
}

// A descriptor of the layer's own for standard input's terminal: its own
// open file, so non-blocking reads do not reach the shell's descriptor.
// Failing that, standard input itself.
int OpenTerminalOfInput()
{
    struct stat stInput;
    if (fstat(STDIN_FILENO, &stInput) != 0)
        return -1;
    const int kFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    int fd = open("/dev/tty", kFlags);
    if (fd >= 0 && !IsSameDevice(fd, stInput)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        char szPath[256];
        if (ttyname_r(STDIN_FILENO, szPath, sizeof(szPath)) == 0) {
            fd = open(szPath, kFlags);
            if (fd >= 0 && !IsSameDevice(fd, stInput)) {
                close(fd);
                fd = -1;
            }
        }
    }
    if (fd >= 0)
        fd = MoveAboveStandardFds(fd);
    return fd >= 0 ? fd : STDIN_FILENO;
}

// Writes all of the text that turns a report on. The wait for room has no
// bound, but runs with the signal mask from before the layer's signals were
// held back, so that an ending still ends the run while the terminal holds
// its output: what is counted as on by then is what a handler turns off.
bool WriteToTerminal(const char *pch, size_t cch, const sigset_t &setWait)
{
    return WriteWithinWait(fdTerminal, pch, cch, -1, &setWait) == cch;
}

void MarkTrackingOn(unsigned track)
{
    trackingOn = static_cast<sig_atomic_t>(static_cast<unsigned>(trackingOn) | track);
}

// Turns off what the terminal took the off text of, within a bound: a report
// whose text did not get out whole still counts as on, for the next try.
void TurnTrackingOff(unsigned trackOff)
{
    if (trackOff == 0)
        return;
    const unsigned trackDone = WriteTrackingOff(fdTerminal, trackOff, kTerminalWriteWaitMs);
    trackingOn = static_cast<sig_atomic_t>(static_cast<unsigned>(trackingOn) & ~trackDone);
    if (trackDone & kTrackKittyKeyboard)
        fKittyPopped = 1;
}

// Turns reports off, then on, until exactly trackWant is on; those in
// trackResend are turned on again even if on already. A report counts as on
// from just before its sequence is written, so a signal arriving meanwhile
// still turns it off; but the kitty flags count as pushed only once the push
// is out whole, and are never pushed again while counted as pushed, as a pop
// of ours without a push of ours would take someone else's entry off the
// terminal's stack. setWait: the signal mask for the waits of the on text.
bool SetTracking(unsigned trackWant, const sigset_t &setWait, unsigned trackResend = 0)
{
    TurnTrackingOff(static_cast<unsigned>(trackingOn) & ~trackWant);
    const unsigned trackOn =
        trackWant & (~static_cast<unsigned>(trackingOn) | (trackResend & ~kTrackKittyKeyboard));
    if (trackOn & kTrackMouse) {
        MarkTrackingOn(kTrackMouse);
        if (!WriteToTerminal(kMouseOnSequence, sizeof(kMouseOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackPaste) {
        MarkTrackingOn(kTrackPaste);
        if (!WriteToTerminal(kPasteOnSequence, sizeof(kPasteOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackFocus) {
        MarkTrackingOn(kTrackFocus);
        if (!WriteToTerminal(kFocusOnSequence, sizeof(kFocusOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackWin32Input) {
        MarkTrackingOn(kTrackWin32Input);
        if (!WriteToTerminal(kWin32InputOnSequence, sizeof(kWin32InputOnSequence) - 1, setWait))
            return false;
    }
    if (trackOn & kTrackKittyKeyboard) {
        if (!WriteToTerminal(kKittyKeyboardPushSequence, sizeof(kKittyKeyboardPushSequence) - 1, setWait))
            return false;
        MarkTrackingOn(kTrackKittyKeyboard);
        if (!WriteToTerminal(kKittyKeyboardQuery, sizeof(kKittyKeyboardQuery) - 1, setWait))
            return false;
    }
    return true;
}

// tcsetattr reports success when any part of the change took: read back.
bool SetTermios(const termios &tio)
{
    int rc;
    do {
        rc = tcsetattr(fdTerminal, TCSANOW, &tio);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return false;
    termios tioRead;
    return tcgetattr(fdTerminal, &tioRead) == 0 && IsTermiosApplied(tio, tioRead);
}

bool ReadWindowSize(COORD *pcoordSize)
{
    winsize ws;
    if (ioctl(fdTerminal, TIOCGWINSZ, &ws) != 0)
        return false;
    pcoordSize->X = static_cast<SHORT>(ws.ws_col > 0x7FFF ? 0x7FFF : ws.ws_col);
    pcoordSize->Y = static_cast<SHORT>(ws.ws_row > 0x7FFF ? 0x7FFF : ws.ws_row);
    return true;
}

bool IsForegroundOnTerminal()
{
    pid_t pgrp = tcgetpgrp(fdTerminal);
    // Not the controlling terminal: no job control applies.
    return pgrp < 0 || pgrp == getpgrp();
}

// Whether tcsetattr from the background stops the process, as it does for
// a job of a shell, rather than going through.
bool IsStoppedByBackgroundChange()
{
    struct sigaction sa;
    sigset_t setMask;
    if (sigaction(SIGTTOU, nullptr, &sa) != 0 || sigprocmask(SIG_BLOCK, nullptr, &setMask) != 0)
        return false;
    return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL && !sigismember(&setMask, SIGTTOU);
}

// What is still queued was typed for the run, raw, or is a mouse or focus
// report: the shell would take it for garbage on its command line.
void DiscardUnreadInput(int fd)
{
    while (tcflush(fd, TCIFLUSH) != 0 && errno == EINTR) {
    }
}

int MsSince(const timespec &tsStart)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int>((ts.tv_sec - tsStart.tv_sec) * 1000 + (ts.tv_nsec - tsStart.tv_nsec) / 1000000);
}

// Whether the terminal's answer to a question now would be read, not
// echoed or held for a line: input is raw.
bool IsInputRaw(int fd)
{
    termios tio;
    return tcgetattr(fd, &tio) == 0 && !(tio.c_lflag & (ICANON | ECHO));
}

// Asks device attributes at an ending, where an answer is sure to come (the
// terminal answered one before, or its answer to the first questions is
// still awaited) and will be read. One try: true when the question went out
// whole.
bool AskEndingQuestion(int fd)
{
    if (fDumbTerminal || !(fAnswersDeviceAttributes || fRepliesAwaited) || !IsInputRaw(fd))
        return false;
    ssize_t cbWritten;
    do {
        cbWritten = write(fd, kEndingQuestion, sizeof(kEndingQuestion) - 1);
    } while (cbWritten < 0 && errno == EINTR);
    return cbWritten == static_cast<ssize_t>(sizeof(kEndingQuestion) - 1);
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
    timespec tsStart;
    clock_gettime(CLOCK_MONOTONIC, &tsStart);
    const bool fFirstAwaited = fRepliesAwaited != 0;
    const unsigned cAwaited = (fFirstAwaited ? 1u : 0u) + (AskEndingQuestion(fd) ? 1u : 0u);
    for (;;) {
        const int msLeft = kDrainLimitMs - MsSince(tsStart);
        if (msLeft <= 0)
            break;
        int msFirstLeft = 0; // of the first questions' wait, while their answer is awaited
        if (fFirstAwaited && pInput->cDeviceAttributes == 0)
            msFirstLeft = kDetectWaitMs - MsSince(tsQuestionsAsked);
        const bool fAnswersDue = pInput->cDeviceAttributes < cAwaited &&
                                 (!fFirstAwaited || msFirstLeft > 0 || pInput->cDeviceAttributes > 0);
        const bool fWaiting = fAnswersDue || IsEndingPasteOpen(*pInput);
        int msWait = fWaiting ? msLeft : kDrainQuietMs;
        if (msFirstLeft > 0 && msWait > msFirstLeft)
            msWait = msFirstLeft;
        pollfd pfd = {fd, POLLIN, 0};
        const int cReady = poll(&pfd, 1, msLeft < msWait ? msLeft : msWait);
        if (cReady < 0 && errno == EINTR)
            continue;
        if (cReady == 0 && fWaiting)
            continue; // a wait ran out: look again at what is still awaited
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
        fAnswersDeviceAttributes = 1;
    sigprocmask(SIG_SETMASK, &setOld, nullptr);
}

// The reports a mode asks for, where the terminal can be asked at all, with
// the keyboard protocol found whenever input is raw.
unsigned TrackingWanted(DWORD dwMode)
{
    if (fDumbTerminal)
        return 0;
    const unsigned track = TrackingForInputMode(dwMode);
    return (dwMode & ENABLE_LINE_INPUT) ? track : track | trackKeyboard;
}

// The first time input goes raw: asks which keyboard protocol the terminal
// speaks. Raw already, so the answers are neither echoed nor held for a line.
void AskKeyboardQuestions(DWORD dwMode, const sigset_t &setWait)
{
    if (fQuestionsAsked || fDumbTerminal || (dwMode & ENABLE_LINE_INPUT))
        return;
    fQuestionsAsked = true;
    clock_gettime(CLOCK_MONOTONIC, &tsQuestionsAsked);
    fRepliesAwaited = 1;
    if (!WriteToTerminal(kKeyboardQueries, sizeof(kKeyboardQueries) - 1, setWait))
        fRepliesAwaited = 0;
}

void RestoreTerminalAtExit()
{
    RestoreTerminal();
}

} // namespace

bool OpenConsoleTerminal()
{
    if (!isatty(STDIN_FILENO))
        return false;
    if (fdTerminal < 0)
        fdTerminal = OpenTerminalOfInput();
    if (!fFound) {
        if (tcgetattr(fdTerminal, &tioFound) != 0)
            return false;
        dwModeFound = InputModeFromTermios(tioFound);
        const char *pszTerm = getenv("TERM");
        fDumbTerminal = pszTerm != nullptr && strcmp(pszTerm, "dumb") == 0;
        dwLayerBits = 0;
        NoteReportFileStart();
        fFound = true;
    }
    return true;
}

int ConsoleTerminalFd()
{
    return fdTerminal;
}

bool ReadInputMode(DWORD *pdwMode)
{
    termios tio;
    if (tcgetattr(fdTerminal, &tio) != 0)
        return false;
    *pdwMode = InputModeFromTermios(tio) | (dwLayerBits & ~kTermiosModeBits);
    return true;
}

DWORD FoundInputMode()
{
    return dwModeFound;
}

DWORD LayerInputModeBits()
{
    return dwLayerBits;
}

bool ApplyInputMode(DWORD dwMode)
{
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    if (!InstallSignalHandlers()) {
        RestoreSignalMask(setOld);
        return false;
    }
    if (!fExitRestoreRegistered)
        fExitRestoreRegistered = atexit(RestoreTerminalAtExit) == 0;

    termios tioBefore;
    if (tcgetattr(fdTerminal, &tioBefore) != 0) {
        RestoreSignalMask(setOld);
        return false;
    }
    const unsigned trackBefore = static_cast<unsigned>(trackingOn);
    const sig_atomic_t fChangedBefore = fTermiosChanged;
    const termios tioWant = TermiosForInputMode(tioFound, dwMode);
    const unsigned trackWant = TrackingWanted(dwMode);

    // The size is taken before anything changes: a window change made once
    // the reports are on must be a change, not the size found at the start.
    if ((dwMode & ENABLE_WINDOW_INPUT) && !(dwLayerBits & ENABLE_WINDOW_INPUT)) {
        if (!ReadWindowSize(&coordLastReported))
            coordLastReported = {0, 0};
    }
    // Reports go off while the terminal is still raw, and on only once it is.
    SetTracking(trackBefore & trackWant, setOld);
    fTermiosChanged = 1;
    bool fOk = SetTermios(tioWant) && SetTracking(trackWant, setOld);
    if (!fOk) {
        SetTracking(trackBefore & static_cast<unsigned>(trackingOn), setOld);
        if (SetTermios(tioBefore))
            fTermiosChanged = fChangedBefore;
        SetTracking(trackBefore, setOld);
        RestoreSignalMask(setOld);
        return false;
    }

    // SIGWINCH goes only to the foreground of the terminal's own session;
    // tcgetpgrp fails on any terminal but the controlling one.
    fWindowSizePolled = !IsWindowSignalHandled() || tcgetpgrp(fdTerminal) < 0;
    dwLayerBits = dwMode & ~kTermiosModeBits;
    dwRunMode = dwMode;
    tioRun = tioWant;
    fRunModeApplied = true;
    AskKeyboardQuestions(dwMode, setOld);
    ReleaseKeyboardSignals(&setOld);
    RestoreSignalMask(setOld);
    return true;
}

bool RestoreTerminal()
{
    if (fdTerminal < 0 || !fFound)
        return true;
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    const bool fChanged = trackingOn != 0 || fTermiosChanged;
    SetTracking(0, setOld);
    // Still raw: every byte the terminal sends is readable at once. The
    // reader is not at work: the drain reads on from where it stopped.
    if (fChanged) {
        EndingInput input;
        StartEndingInput(&input, pReaderState, fReaderPasteOpen != 0, pbReaderUnparsed, cbReaderUnparsed);
        DrainUnreadInput(fdTerminal, &input);
        fReaderPasteOpen = 0;
    }
    // The answers came in the drain or never will: none is awaited past an
    // ending, nor after a continue.
    fRepliesAwaited = 0;
    bool fOk = true;
    if (fTermiosChanged) {
        // From here keys raise signals again; those that come from the
        // keyboard now were typed for the run, with its last input, and
        // must not end it once it is over: they stay held back. A signal
        // already waiting came from elsewhere and is let through.
        sigset_t setPending;
        sigpending(&setPending);
        fOk = SetTermios(tioFound);
        if (fOk) {
            fTermiosChanged = 0;
            HoldKeyboardSignals(&setOld, setPending);
        }
    }
    if (fChanged)
        DiscardUnreadInput(fdTerminal);
    dwLayerBits = 0;
    fRunModeApplied = false;
    RestoreSignalMask(setOld);
    return fOk;
}

void ReapplyInputModeAfterContinue()
{
    if (!fRunModeApplied)
        return;
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    // In the background the terminal is someone else's: a stop the layer
    // could not see coming (SIGSTOP) left the reports on, and they go off
    // before anything else. The change of settings then waits for the
    // foreground: SIGTTOU stops the process, and the continue that brings
    // it back finishes the call. Where it would go through instead, it waits
    // for the next continue.
    if (!IsForegroundOnTerminal()) {
        TurnTrackingOff(static_cast<unsigned>(trackingOn));
        if (!IsStoppedByBackgroundChange()) {
            RestoreSignalMask(setOld);
            return;
        }
    }
    fTermiosChanged = 1;
    if (SetTermios(tioRun)) {
        // While stopped the terminal may have lost what was on (a reset):
        // every report is turned on again. Flags still counted as pushed are
        // not pushed over but read back, so keys are read as it sends them.
        const bool fKittyKept = (static_cast<unsigned>(trackingOn) & kTrackKittyKeyboard) != 0;
        if (SetTracking(TrackingWanted(dwRunMode), setOld, ~0u) && fKittyKept)
            WriteToTerminal(kKittyKeyboardQuery, sizeof(kKittyKeyboardQuery) - 1, setOld);
    }
    RestoreSignalMask(setOld);
}

bool AreKeyboardRepliesAwaited()
{
    return fRepliesAwaited != 0;
}

int KeyboardRepliesMsLeft()
{
    const int msLeft = kDetectWaitMs - MsSince(tsQuestionsAsked);
    return msLeft > 0 ? msLeft : 0;
}

void TakeKeyboardReplies(const TerminalReplies *pReplies)
{
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    if (fRepliesAwaited) {
        fRepliesAwaited = 0;
        if (pReplies != nullptr)
            fAnswersDeviceAttributes = 1;
        trackKeyboard = pReplies != nullptr ? KeyboardTrackingForReplies(*pReplies) : 0;
        // Focus reports are on exactly while the run's raw mode is in force;
        // otherwise the keyboard protocol goes on with the rest, later.
        if (trackKeyboard != 0 && fRunModeApplied && (static_cast<unsigned>(trackingOn) & kTrackFocus))
            SetTracking(TrackingWanted(dwRunMode), setOld);
    }
    RestoreSignalMask(setOld);
}

void NoteReaderInput(const InputParserState *pState, const uint8_t *pbUnparsed, size_t cbUnparsed)
{
    pReaderState = pState;
    pbReaderUnparsed = pbUnparsed;
    cbReaderUnparsed = cbUnparsed;
    fReaderPasteOpen = IsPasteOpen(*pState) ? 1 : 0;
}

bool TakeKittyKeyboardPopped()
{
    if (!fKittyPopped)
        return false;
    fKittyPopped = 0;
    return true;
}

bool IsWindowSizePolled()
{
    return fWindowSizePolled && (dwLayerBits & ENABLE_WINDOW_INPUT);
}

bool TakeWindowSizeChange(COORD *pcoordSize)
{
    if (!(dwLayerBits & ENABLE_WINDOW_INPUT))
        return false;
    COORD coord;
    if (!ReadWindowSize(&coord))
        return false;
    if (coord.X == coordLastReported.X && coord.Y == coordLastReported.Y)
        return false;
    coordLastReported = coord;
    *pcoordSize = coord;
    return true;
}

void RestoreTerminalFromSignal()
{
    const int fd = fdTerminal;
    if (fd >= 0 && (trackingOn != 0 || fTermiosChanged)) {
        // The same bounded wait as the main line's: a terminal that holds
        // its output may let it go in time; one that never does cannot keep
        // the process from ending (or stopping) for long.
        TurnTrackingOff(static_cast<unsigned>(trackingOn));
        // A process in the background would be stopped by SIGTTOU.
        sigset_t setTtou, setOld;
        sigemptyset(&setTtou);
        sigaddset(&setTtou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &setTtou, &setOld);
        EndingInput input;
        StartEndingInput(&input, nullptr, fReaderPasteOpen != 0, nullptr, 0);
        DrainUnreadInput(fd, &input);
        fReaderPasteOpen = 0;
        fRepliesAwaited = 0;
        if (fTermiosChanged) {
            while (tcsetattr(fd, TCSANOW, &tioFound) != 0 && errno == EINTR) {
            }
            fTermiosChanged = 0;
        }
        DiscardUnreadInput(fd);
        sigprocmask(SIG_SETMASK, &setOld, nullptr);
    }
}
