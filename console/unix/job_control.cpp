#include "console/unix/job_control.h"

#include <signal.h>
#include <unistd.h>

#include "console/unix/keyboard_protocol.h"
#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"
#include "console/unix/tracking.h"
#include "console/unix/tracking_writer.h"

namespace {

bool IsForegroundOnTerminal()
{
    pid_t pgrp = tcgetpgrp(ConsoleTerminalFd());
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

} // namespace

void ReapplyInputModeAfterContinue()
{
    if (!IsRunModeApplied())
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
        TurnTrackingOff(TrackingOn());
        if (!IsStoppedByBackgroundChange()) {
            RestoreSignalMask(setOld);
            return;
        }
    }
    NoteTermiosChanged(true);
    if (SetTermios(RunTermios())) {
        // While stopped the terminal may have lost what was on (a reset):
        // every report is turned on again. Flags still counted as pushed are
        // not pushed over but read back, so keys are read as it sends them.
        const bool fKittyKept = (TrackingOn() & kTrackKittyKeyboard) != 0;
        if (SetTracking(TrackingWanted(RunInputMode()), setOld, ~0u) && fKittyKept)
            WriteToTerminal(kKittyKeyboardQuery, sizeof(kKittyKeyboardQuery) - 1, setOld);
        // A stop within the wait for the first answers threw them away.
        AskKeyboardQuestions(RunInputMode(), setOld);
    }
    RestoreSignalMask(setOld);
}
