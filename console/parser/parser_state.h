// What the parser carries from one input to the next: the mouse buttons held
// and the double-click tracker, the discard of an over-long sequence, and
// whether a bracketed paste is under way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"

// How long a second press of the same button on the same cell still counts
// as a double click.
constexpr uint32_t kDoubleClickMs = 500;

// The kitty keyboard protocol's flags.
constexpr uint32_t kKeyboardDisambiguate = 1;
constexpr uint32_t kKeyboardEventTypes = 2;
constexpr uint32_t kKeyboardAlternateKeys = 4;
constexpr uint32_t kKeyboardAllKeysAsEscapes = 8;
constexpr uint32_t kKeyboardAssociatedText = 16;

// The state words of a DECRQM reply ("CSI ? mode ; state $ y").
constexpr uint32_t kModeNotRecognized = 0;
constexpr uint32_t kModeSet = 1;
constexpr uint32_t kModeReset = 2;
constexpr uint32_t kModePermanentlySet = 3;
constexpr uint32_t kModePermanentlyReset = 4;

// win32-input-mode's number for DECSET and DECRQM.
constexpr uint32_t kWin32InputMode = 9001;

// Most bytes of a device attributes reply kept to be shown; a longer one is
// kept up to there.
constexpr size_t kMaxDeviceAttributesBytes = 48;

// What the terminal answered to the layer's questions, in the order the
// replies came in the stream. The parser only notes them; the layer reads
// and clears them.
struct TerminalReplies {
    bool fDeviceAttributes; // a primary device attributes reply: the last of any answers
    // The reply as it came ("ESC [ ? 62 ; 22 c"), or its first bytes: it
    // says which terminal answered.
    uint8_t cbDeviceAttributes;
    uint8_t abDeviceAttributes[kMaxDeviceAttributesBytes];
    bool fKeyboardFlags;      // a kitty keyboard flags reply, with
    uint32_t uKeyboardFlags;  // its flags
    bool fWin32InputMode;     // a DECRQM reply for win32-input-mode, with
    uint32_t uWin32InputMode; // its state (kMode*)
};

struct InputParserState {
    DWORD dwButtonState;     // mouse buttons held, across press and release reports
    DWORD dwLastPressButton; // button bit of the last press, 0 after a double click
    SHORT xLastPress;
    SHORT yLastPress;
    uint32_t msLastPress;
    bool fDiscarding;       // inside an over-long sequence that is being thrown away
    bool fDiscardingString; // ... and it is a string (OSC, DCS, APC), not a CSI
    bool fPasteOpen;        // a bracketed paste has begun and not ended
    // The kitty keyboard flags in force, as the last flags reply gave them:
    // keys after that reply are in its encoding. With kKeyboardEventTypes a
    // key report is one true event (press, repeat, release), not a stroke.
    uint32_t uKeyboardFlags;
    // The terminal is the Linux console, whose Pause key sends "CSI P"
    // alone; st sends its Delete key so.
    bool fLinuxConsoleKeys;
    TerminalReplies replies;
};
