/*
 * Compares the terminal's size with the one last reported and hands out a difference once; several
 * resizes between two calls come out as one change, with the latest size.
 */
#include "console/unix/window_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/unix/run_mode.h"
#include "console/unix/signals.h"
#include "console/unix/terminal_device.h"

namespace {

COORD coordLastReported = {0, 0};
bool fWindowSizePolled = false; // no SIGWINCH comes for this terminal

bool ReadWindowSize(COORD *pcoordSize)
{
    winsize ws;
    if (ioctl(ConsoleTerminalFd(), TIOCGWINSZ, &ws) != 0)
        return false;
    // SHORT ends at 32767: uncapped, 40000 columns would become -25536.
    pcoordSize->X = static_cast<SHORT>(ws.ws_col > 0x7FFF ? 0x7FFF : ws.ws_col);
    pcoordSize->Y = static_cast<SHORT>(ws.ws_row > 0x7FFF ? 0x7FFF : ws.ws_row);
    return true;
}

} // namespace

void TakeWindowSizeAsReported()
{
    // With no readable size, zero by zero stands in, so the next real size read counts as a
    // change.
    if (!ReadWindowSize(&coordLastReported))
        coordLastReported = {0, 0};
}

void NoteWindowSizePolled()
{
    // tcgetpgrp fails on any terminal but the controlling one.
    fWindowSizePolled = !IsWindowSignalHandled() || tcgetpgrp(ConsoleTerminalFd()) < 0;
}

bool IsWindowSizePolled()
{
    return fWindowSizePolled && (LayerInputModeBits() & ENABLE_WINDOW_INPUT);
}

bool TakeWindowSizeChange(COORD *pcoordSize)
{
    if (!(LayerInputModeBits() & ENABLE_WINDOW_INPUT))
        return false;
    // Read into a local, so that a failed read leaves the last reported size as it was.
    COORD coord;
    if (!ReadWindowSize(&coord))
        return false;
    if (coord.X == coordLastReported.X && coord.Y == coordLastReported.Y)
        return false;
    coordLastReported = coord;
    *pcoordSize = coord;
    return true;
}
