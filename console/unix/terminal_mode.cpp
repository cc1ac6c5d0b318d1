#include "console/unix/terminal_mode.h"

#include <signal.h>
#include <stdlib.h>
#include <termios.h>

#include "console/unix/input_mode.h"
#include "console/unix/keyboard_protocol.h"
#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"
#include "console/unix/terminal_restore.h"
#include "console/unix/tracking_writer.h"
#include "console/unix/window_size.h"

namespace {

bool fExitRestoreRegistered = false;

void RestoreTerminalAtExit()
{
    RestoreTerminal();
}

} // namespace

bool ReadInputMode(DWORD *pdwMode)
{
    termios tio;
    if (tcgetattr(ConsoleTerminalFd(), &tio) != 0)
        return false;
    *pdwMode = InputModeFromTermios(tio) | (LayerInputModeBits() & ~kTermiosModeBits);
    return true;
}

bool ApplyInputMode(DWORD dwMode)
{
    sigset_t setOld;
    BlockConsoleSignals(&setOld);
    if (!InstallSignalHandlers(RestoreTerminalFromSignal)) {
        RestoreSignalMask(setOld);
        return false;
    }
    if (!fExitRestoreRegistered)
        fExitRestoreRegistered = atexit(RestoreTerminalAtExit) == 0;

    termios tioBefore;
    if (tcgetattr(ConsoleTerminalFd(), &tioBefore) != 0) {
        RestoreSignalMask(setOld);
        return false;
    }
    const unsigned trackBefore = TrackingOn();
    const bool fChangedBefore = IsTermiosChanged();
    const termios tioWant = TermiosForInputMode(FoundTermios(), dwMode);
    const unsigned trackWant = TrackingWanted(dwMode);

    // The size is taken before anything changes: a window change made once
    // the reports are on must be a change, not the size found at the start.
    if ((dwMode & ENABLE_WINDOW_INPUT) && !(LayerInputModeBits() & ENABLE_WINDOW_INPUT))
        TakeWindowSizeAsReported();
    // Reports go off while the terminal is still raw, and on only once it is.
    TurnTrackingOff(trackBefore & ~trackWant);
    NoteTermiosChanged(true);
    if (!SetTermios(tioWant) || !SetTracking(trackWant, setOld)) {
        // Undone in reverse: off with what this call turned on, back to the
        // settings from before, then on again with the reports on before.
        TurnTrackingOff(TrackingOn() & ~trackBefore);
        if (SetTermios(tioBefore))
            NoteTermiosChanged(fChangedBefore);
        SetTracking(trackBefore, setOld);
        RestoreSignalMask(setOld);
        return false;
    }

    NoteWindowSizePolled();
    NoteRunMode(dwMode, tioWant);
    AskKeyboardQuestions(dwMode, setOld);
    ReleaseKeyboardSignals(&setOld);
    RestoreSignalMask(setOld);
    return true;
}
