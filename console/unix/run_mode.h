// The mode the run put in force over the settings found: its word, its
// settings, and the bits of it the layer keeps itself.
#pragma once

#include <termios.h>

#include "console/console_api.h"

// Whether a mode other than the found one is in force, and which.
bool IsRunModeApplied();
DWORD RunInputMode();
const termios &RunTermios();

// The bits of the mode in force that the layer keeps itself (window, mouse
// and those with no terminal meaning).
DWORD LayerInputModeBits();

// dwMode is in force, with tio as its settings.
void NoteRunMode(DWORD dwMode, const termios &tio);
// The found settings are back: no mode of the run is in force.
void ForgetRunMode();
