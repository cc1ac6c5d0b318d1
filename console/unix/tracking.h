// The control sequences that turn the terminal's mouse and focus reports on
// and off. Static text, so a signal handler can write it as it is.
#pragma once

#include <cstddef>

#include "console/unix/input_mode.h"

// Press and release, motion with a button, any motion, SGR encoding: each
// terminal keeps the last protocol it knows.
constexpr char kMouseOnSequence[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOffSequence[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char kFocusOnSequence[] = "\x1b[?1004h";
constexpr char kFocusOffSequence[] = "\x1b[?1004l";

struct ControlText {
    const char *pch;
    size_t cch;
};

// What turns off a set of kTrack* bits, focus first, the reverse of the
// order they are turned on in.
constexpr ControlText kTrackingOff[4] = {
    {"", 0},
    {kMouseOffSequence, sizeof(kMouseOffSequence) - 1},
    {kFocusOffSequence, sizeof(kFocusOffSequence) - 1},
    {"\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l",
     sizeof(kFocusOffSequence) - 1 + sizeof(kMouseOffSequence) - 1},
};
static_assert((kTrackMouse | kTrackFocus) == 3, "kTrackingOff is indexed by the tracking bits");
