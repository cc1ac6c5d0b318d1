// Key strokes -> KEY_EVENT records, wrapped in the modifier keys they need.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"
#include "console/key_table.h"

// One key stroke to report. cp is a code point: above the BMP it becomes two
// UTF-16 units, each its own down/up pair.
struct KeyStroke {
    WORD wVk;
    WORD wScan;
    uint32_t cp;
    DWORD dwState;
};

inline KeyStroke StrokeFromKey(const KeyInfo &key) { return {key.wVk, key.wScan, key.wch, key.dwState}; }

// Writes Shift, Alt, Ctrl down (as dwState asks), the key down and up, then
// the modifiers up in reverse order; returns the number of records.
size_t WriteKeyStroke(const KeyStroke &stroke, INPUT_RECORD *pirOut);
