// The terminal behind standard input: the one descriptor the layer uses for
// termios, the window size, reads and control sequences; the mode found at
// start; and the way back to it.
#pragma once

#include "console/console_api.h"

// True once standard input is a terminal and the layer holds a descriptor for
// it; the first success also saves the terminal's settings as found.
bool OpenConsoleTerminal();
int ConsoleTerminalFd();

// The mode word now in force: the terminal bits from termios, the rest as
// last set.
bool ReadInputMode(DWORD *pdwMode);
// The mode word the terminal was found in.
DWORD FoundInputMode();
// The bits of the mode in force that the layer keeps itself (window, mouse
// and those with no terminal meaning).
DWORD LayerInputModeBits();

// Puts a mode other than the found one in force. On failure the terminal is
// left as it was before the call.
bool ApplyInputMode(DWORD dwMode);
// Puts back the very settings found, after turning off every report turned
// on. Does nothing when nothing was changed.
bool RestoreTerminal();
// After the process was stopped and continued: the run's mode again, if the
// process is in the terminal's foreground.
void ReapplyInputModeAfterContinue();

// With window input on: the terminal's size, when it differs from the size
// last reported, which it then becomes.
bool TakeWindowSizeChange(COORD *pcoordSize);

// The same restore, with async-signal-safe calls only, for signal handlers.
void RestoreTerminalFromSignal();
