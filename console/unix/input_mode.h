// The console input mode word and the termios that stands for it. Pure: no
// descriptor, no globals, so the mapping is tested on its own.
#pragma once

#include <termios.h>

#include "console/console_api.h"

// Every bit SetConsoleMode knows: the six input bits and the four that only
// the console's own window uses.
constexpr DWORD kKnownInputModeBits = 0x03FF;

// The bits termios holds; the layer keeps the others itself and reads them
// back as they were set.
constexpr DWORD kTermiosModeBits = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;

// Reports the layer asks the terminal for, as a set of bits: mouse, focus
// and bracketed paste as the mode asks, and the keyboard protocol the terminal was found
// to speak (win32-input-mode, or an entry of its own on the kitty keyboard
// flags stack).
constexpr unsigned kTrackMouse = 1;
constexpr unsigned kTrackFocus = 2;
constexpr unsigned kTrackWin32Input = 4;
constexpr unsigned kTrackKittyKeyboard = 8;
constexpr unsigned kTrackPaste = 16;
constexpr unsigned kTrackKeyboard = kTrackWin32Input | kTrackKittyKeyboard;

// False for a word SetConsoleMode refuses: an unknown bit, or echo without
// line input.
bool IsInputModeAccepted(DWORD dwMode);

// The terminal bits of the mode word that termios describes.
DWORD InputModeFromTermios(const termios &tio);

// The termios for a mode word, made from the one found at start: only the
// bits the mode governs change, output processing stays as found.
termios TermiosForInputMode(const termios &tioFound, DWORD dwMode);

// Whether the terminal, read back after tcsetattr, holds what was asked
// (tcsetattr succeeds when any part of the change took).
bool IsTermiosApplied(const termios &tioWanted, const termios &tioRead);

// Mouse and focus reports and paste markers come only with line input off:
// in line mode the terminal's line editor would take them as typed text.
unsigned TrackingForInputMode(DWORD dwMode);
