/*
 * Holds the mode word and termios last put in force; NoteRunMode fills them and ForgetRunMode
 * marks them over.
 */
#include "console/unix/run_mode.h"

#include "console/unix/input_mode.h"

namespace {

bool fRunModeApplied = false; // a mode other than the found one is in force
DWORD dwRunMode = 0;
termios tioRun;
DWORD dwLayerBits = 0;

} // namespace

bool IsRunModeApplied()
{
    return fRunModeApplied;
}

DWORD RunInputMode()
{
    return dwRunMode;
}

const termios &RunTermios()
{
    return tioRun;
}

DWORD LayerInputModeBits()
{
    return dwLayerBits;
}

void NoteRunMode(DWORD dwMode, const termios &tio)
{
    dwLayerBits = dwMode & ~kTermiosModeBits;
    dwRunMode = dwMode;
    tioRun = tio;
    fRunModeApplied = true;
}

void ForgetRunMode()
{
    // dwRunMode and tioRun keep their old values, so they count only while fRunModeApplied is
    // true.
    dwLayerBits = 0;
    fRunModeApplied = false;
}
