#include "console/unix/terminal_restore.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>

#include "console/unix/keyboard_protocol.h"
#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"
#include "console/unix/terminal_drain.h"
#include "console/unix/tracking_writer.h"

bool RestoreTerminal()
{
    if (ConsoleTerminalFd() < 0 || !IsTerminalFound())
        return true;
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    const bool fChanged = TrackingOn() != 0 || IsTermiosChanged();
    SetTracking(0, setOld);
    // Still raw: every byte the terminal sends is readable at once. The
    // reader is not at work: the drain reads on from where it stopped.
    if (fChanged)
        DrainEndingInput(ConsoleTerminalFd());
    // The answers came in the drain or never will: none is awaited past an
    // ending, nor after a continue.
    StopAwaitingKeyboardReplies();
    bool fOk = true;
    if (IsTermiosChanged()) {
        // From here keys raise signals again; those that come from the
        // keyboard now were typed for the run, with its last input, and
        // must not end it once it is over: they stay held back. A signal
        // already waiting came from elsewhere and is let through.
        sigset_t setPending;
        sigpending(&setPending);
        fOk = SetTermios(FoundTermios());
        if (fOk) {
            NoteTermiosChanged(false);
            HoldKeyboardSignals(&setOld, setPending);
        }
    }
    if (fChanged)
        DiscardUnreadInput(ConsoleTerminalFd());
    ForgetRunMode();
    RestoreSignalMask(setOld);
    return fOk;
}

void RestoreTerminalFromSignal()
{
    const int fd = ConsoleTerminalFd();
    if (fd >= 0 && (TrackingOn() != 0 || IsTermiosChanged())) {
        // The same bounded wait as the main line's: a terminal that holds
        // its output may let it go in time; one that never does cannot keep
        // the process from ending (or stopping) for long.
        TurnTrackingOff(TrackingOn());
        // A process in the background would be stopped by SIGTTOU.
        sigset_t setTtou, setOld;
        sigemptyset(&setTtou);
        sigaddset(&setTtou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &setTtou, &setOld);
        DrainEndingInputFromSignal(fd);
        StopAwaitingKeyboardReplies();
        if (IsTermiosChanged()) {
            while (tcsetattr(fd, TCSANOW, &FoundTermios()) != 0 && errno == EINTR) {
            }
            NoteTermiosChanged(false);
        }
        DiscardUnreadInput(fd);
        sigprocmask(SIG_SETMASK, &setOld, nullptr);
    }
}
