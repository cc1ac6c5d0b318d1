// The terminal behind standard input: the one descriptor the layer uses for
// termios, the window size, reads and control sequences, and the settings
// found on it at start.
#pragma once

#include <termios.h>

#include "console/console_api.h"

// True once standard input is a terminal and the layer holds a descriptor for
// it; the first success also saves the terminal's settings as found.
bool OpenConsoleTerminal();
// The layer's descriptor for the terminal, -1 before it is open. Signal
// handlers read it.
int ConsoleTerminalFd();
// Whether the settings found are saved: there is something to go back to.
bool IsTerminalFound();

// The settings found, and the mode word they stand for. Written once, before
// any handler is installed, and only read after.
const termios &FoundTermios();
DWORD FoundInputMode();
// TERM=dumb: the terminal understands no control sequence.
bool IsDumbTerminal();
// TERM=linux (or linux-...): the Linux console, whose keys differ from the
// others' in places.
bool IsLinuxConsole();

// Whether the terminal's settings may differ from the found ones: noted
// before a change is tried, cleared once the found ones are back. Signal
// handlers read it.
bool IsTermiosChanged();
void NoteTermiosChanged(bool fChanged);

// Puts tio in force; true only when all of it took.
bool SetTermios(const termios &tio);
