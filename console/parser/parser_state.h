// What the parser carries from one input to the next: the mouse buttons held
// and the double-click tracker, and the discard of an over-long sequence.
#pragma once

#include <cstdint>

#include "console/console_api.h"

// How long a second press of the same button on the same cell still counts
// as a double click.
constexpr uint32_t kDoubleClickMs = 500;

struct InputParserState {
    DWORD dwButtonState;     // mouse buttons held, across press and release reports
    DWORD dwLastPressButton; // button bit of the last press, 0 after a double click
    SHORT xLastPress;
    SHORT yLastPress;
    uint32_t msLastPress;
    bool fDiscarding;       // inside an over-long sequence that is being thrown away
    bool fDiscardingString; // ... and it is a string (OSC, DCS, APC), not a CSI
};
