// Names for the values of a record's fields, as the detail view writes them.
#pragma once

#include <cstddef>

#include "console/console_api.h"

struct BitName {
    DWORD dwBit;
    const wchar_t *pszName;
};

// The bits of dwControlKeyState, in the order they are written.
extern const BitName kControlKeyStateBits[];
extern const size_t kControlKeyStateBitCount;

constexpr size_t kMaxVirtualKeyName = 16;

// Writes the virtual key's name (as its VK_ constant has it, without the
// prefix; the letter or digit itself for those keys) to pwszName, which has
// room for kMaxVirtualKeyName. False when the code has no name.
bool GetVirtualKeyName(WORD wVirtualKey, wchar_t *pwszName);

// The name of a C0 control character or DEL ("NUL", "CR", "ESC"), or nullptr
// for any other unit.
const wchar_t *ControlCharName(WCHAR wch);

// The kitty keyboard flags a terminal granted, and the reports it has on
// (kConsoleReport*), by the names the views give them.
extern const BitName kKittyFlagBits[];
extern const size_t kKittyFlagBitCount;
extern const BitName kConsoleReportBits[];
extern const size_t kConsoleReportBitCount;

// The name of a DECRQM reply's state word, or nullptr for a word it never has.
const wchar_t *ModeStateName(DWORD dwState);

#ifdef TAMSEL_REPORT_MOUSE
// The bits of dwButtonState's low word and of dwEventFlags.
extern const BitName kButtonStateBits[];
extern const size_t kButtonStateBitCount;
extern const BitName kEventFlagBits[];
extern const size_t kEventFlagBitCount;
#endif
