/*
 * Translates between console mode words and termios settings, and picks the terminal reports that
 * go with a mode. Processed, line and echo input map to ISIG, ICANON and ECHO in both directions.
 * Turning line input off also changes input flags and read limits, which the reverse mapping does
 * not look at.
 */
#include "console/unix/input_mode.h"

namespace {

void SetFlag(tcflag_t *pFlags, tcflag_t flag, bool fOn)
{
    if (fOn)
        *pFlags |= flag;
    else
        *pFlags &= ~flag;
}

} // namespace

bool IsInputModeAccepted(DWORD dwMode)
{
    if ((dwMode & ~kKnownInputModeBits) != 0)
        return false;
    // Echo alone (0x4) is refused, echo with line input (0x6) passes.
    if ((dwMode & ENABLE_ECHO_INPUT) && !(dwMode & ENABLE_LINE_INPUT))
        return false;
    return true;
}

DWORD InputModeFromTermios(const termios &tio)
{
    DWORD dwMode = 0;
    if (tio.c_lflag & ISIG)
        dwMode |= ENABLE_PROCESSED_INPUT;
    if (tio.c_lflag & ICANON)
        dwMode |= ENABLE_LINE_INPUT;
    if (tio.c_lflag & ECHO)
        dwMode |= ENABLE_ECHO_INPUT;
    return dwMode;
}

termios TermiosForInputMode(const termios &tioFound, DWORD dwMode)
{
    // Starting from the settings found, not the current ones, lets a return to line input undo the
    // raw changes below.
    termios tio = tioFound;
    SetFlag(&tio.c_lflag, ISIG, dwMode & ENABLE_PROCESSED_INPUT);
    SetFlag(&tio.c_lflag, ICANON, dwMode & ENABLE_LINE_INPUT);
    SetFlag(&tio.c_lflag, ECHO, dwMode & ENABLE_ECHO_INPUT);
    if (!(dwMode & ENABLE_LINE_INPUT)) {
        // Every byte typed reaches the reader as it is: Enter as CR, Ctrl+S,
        // Ctrl+Q and Ctrl+V as keys, a break not as SIGINT, UTF-8 unstripped.
        tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        tio.c_lflag &= ~(ECHONL | IEXTEN);
        // A blocking read returns once one byte is there, with no timer.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
    }
    return tio;
}

bool IsTermiosApplied(const termios &tioWanted, const termios &tioRead)
{
    // Of the control characters only these two count.
    return tioWanted.c_iflag == tioRead.c_iflag && tioWanted.c_oflag == tioRead.c_oflag &&
           tioWanted.c_cflag == tioRead.c_cflag && tioWanted.c_lflag == tioRead.c_lflag &&
           tioWanted.c_cc[VMIN] == tioRead.c_cc[VMIN] && tioWanted.c_cc[VTIME] == tioRead.c_cc[VTIME];
}

unsigned TrackingForInputMode(DWORD dwMode)
{
    if (dwMode & ENABLE_LINE_INPUT)
        return 0;
    // Focus and paste give 18, with the mouse 19.
    unsigned track = kTrackFocus | kTrackPaste;
    if (dwMode & ENABLE_MOUSE_INPUT)
        track |= kTrackMouse;
    return track;
}
