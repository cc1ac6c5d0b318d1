// Key strokes -> KEY_EVENT records, wrapped in the modifier keys they need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/console_api.h"
#include "console/parser/key_table.h"

// One key stroke to report. cp is a code point: above the BMP it becomes two
// UTF-16 units, each its own down/up pair.
struct KeyStroke {
    WORD wVk;
    WORD wScan;
    uint32_t cp;
    DWORD dwState;
};

constexpr KeyStroke StrokeFromKey(const KeyInfo &key)
{
    return {key.wVk, key.wScan, key.wch, key.dwState};
}

// Three modifier pairs around two UTF-16 units (checked below against the
// writer).
constexpr size_t kMaxKeyStrokeRecords = 10;

constexpr INPUT_RECORD MakeKeyRecord(BOOL bKeyDown, WORD wVk, WORD wScan, WCHAR wch, DWORD dwState)
{
    return INPUT_RECORD{KEY_EVENT, {KEY_EVENT_RECORD{bKeyDown, 1, wVk, wScan, {wch}, dwState}}};
}

// A code point as UTF-16 units, one or (above the BMP) two; returns how many.
constexpr size_t SplitUtf16(uint32_t cp, WCHAR *pwch)
{
    if (cp <= 0xFFFF) {
        pwch[0] = static_cast<WCHAR>(cp);
        return 1;
    }
    const uint32_t cpOffset = cp - 0x10000;
    pwch[0] = static_cast<WCHAR>(0xD800 + (cpOffset >> 10));
    pwch[1] = static_cast<WCHAR>(0xDC00 + (cpOffset & 0x3FF));
    return 2;
}

struct ModifierKey {
    DWORD dwBit;
    WORD wVk;
    WORD wScan;
};

// Pressed in this order and released in the reverse, as a console host does.
constexpr ModifierKey kModifierKeys[3] = {
    {SHIFT_PRESSED, kVkShift, kScanShift},
    {LEFT_ALT_PRESSED, kVkMenu, kScanMenu},
    {LEFT_CTRL_PRESSED, kVkControl, kScanControl},
};

// Writes Shift, Alt, Ctrl down (as dwState asks), the key down and up, then
// the modifiers up in reverse order; returns the number of records. This is
// the plain statement of the rule; the tables below are made from it.
constexpr size_t BuildKeyStrokeRecords(const KeyStroke &stroke, INPUT_RECORD *pirOut)
{
    size_t cRecords = 0;
    const DWORD dwMods = stroke.dwState & kModifierBits;
    DWORD dwHeld = stroke.dwState & kLockBits;
    for (const ModifierKey &mod : kModifierKeys) {
        if (dwMods & mod.dwBit) {
            dwHeld |= mod.dwBit;
            pirOut[cRecords++] = MakeKeyRecord(TRUE, mod.wVk, mod.wScan, 0, dwHeld);
        }
    }
    WCHAR rgwch[2] = {0, 0};
    const size_t cUnits = SplitUtf16(stroke.cp, rgwch);
    for (size_t i = 0; i < cUnits; ++i) {
        pirOut[cRecords++] = MakeKeyRecord(TRUE, stroke.wVk, stroke.wScan, rgwch[i], stroke.dwState);
        pirOut[cRecords++] = MakeKeyRecord(FALSE, stroke.wVk, stroke.wScan, rgwch[i], stroke.dwState);
    }
    for (size_t i = 3; i-- > 0;) {
        const ModifierKey &mod = kModifierKeys[i];
        if (dwMods & mod.dwBit) {
            dwHeld &= ~mod.dwBit;
            pirOut[cRecords++] = MakeKeyRecord(FALSE, mod.wVk, mod.wScan, 0, dwHeld);
        }
    }
    return cRecords;
}

// The modifier records around a key, for each set of held modifiers:
// index bit 1 Shift, 2 Alt, 4 Ctrl.
struct ModifierWrap {
    INPUT_RECORD rgirDown[3];
    INPUT_RECORD rgirUp[3];
    size_t cMods;
};

// The index of kShiftAltCtrlStates that holds dwState's Shift, Alt and Ctrl.
constexpr size_t ModifierIndex(DWORD dwState)
{
    return ((dwState & SHIFT_PRESSED) ? 1 : 0) | ((dwState & LEFT_ALT_PRESSED) ? 2 : 0) |
           ((dwState & LEFT_CTRL_PRESSED) ? 4 : 0);
}

constexpr bool IsModifierIndexOfStates()
{
    for (size_t i = 0; i < 8; ++i) {
        if (ModifierIndex(kShiftAltCtrlStates[i]) != i)
            return false;
    }
    return true;
}
static_assert(IsModifierIndexOfStates(), "ModifierIndex undoes kShiftAltCtrlStates");

constexpr size_t MostKeyStrokeRecords()
{
    INPUT_RECORD rgir[kMaxKeyStrokeRecords + 2]{};
    return BuildKeyStrokeRecords(KeyStroke{0, 0, 0x10FFFF, kModifierBits}, rgir);
}
static_assert(MostKeyStrokeRecords() == kMaxKeyStrokeRecords, "a stroke's most records");

constexpr std::array<ModifierWrap, 8> BuildModifierWraps()
{
    std::array<ModifierWrap, 8> rgWraps{};
    for (size_t i = 0; i < 8; ++i) {
        INPUT_RECORD rgir[kMaxKeyStrokeRecords]{};
        const size_t cRecords = BuildKeyStrokeRecords(KeyStroke{0, 0, 0, kShiftAltCtrlStates[i]}, rgir);
        const size_t cMods = (cRecords - 2) / 2;
        for (size_t j = 0; j < cMods; ++j) {
            rgWraps[i].rgirDown[j] = rgir[j];
            rgWraps[i].rgirUp[j] = rgir[cMods + 2 + j];
        }
        rgWraps[i].cMods = cMods;
    }
    return rgWraps;
}

inline constexpr std::array<ModifierWrap, 8> kModifierWraps = BuildModifierWraps();

// BuildKeyStrokeRecords with the modifier records copied from the table:
// fixed-size copies instead of a decision per modifier. It may write up to
// kMaxKeyStrokeRecords records; pirOut has room for kMaxRecordsPerInput.
inline size_t WriteKeyStroke(const KeyStroke &stroke, INPUT_RECORD *pirOut)
{
    // Most keys come with no modifier and no lock: just their own two.
    if ((stroke.dwState & (kModifierBits | kLockBits)) == 0 && stroke.cp <= 0xFFFF) {
        const WCHAR wch = static_cast<WCHAR>(stroke.cp);
        pirOut[0] = MakeKeyRecord(TRUE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
        pirOut[1] = MakeKeyRecord(FALSE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
        return 2;
    }
    const ModifierWrap &wrap = kModifierWraps[ModifierIndex(stroke.dwState)];
    std::memcpy(pirOut, wrap.rgirDown, sizeof(wrap.rgirDown));
    size_t cRecords = wrap.cMods;
    if (stroke.cp <= 0xFFFF) {
        const WCHAR wch = static_cast<WCHAR>(stroke.cp);
        pirOut[cRecords] = MakeKeyRecord(TRUE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
        pirOut[cRecords + 1] = MakeKeyRecord(FALSE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
        cRecords += 2;
    } else {
        cRecords += BuildKeyStrokeRecords({stroke.wVk, stroke.wScan, stroke.cp, 0}, pirOut + cRecords);
        for (size_t i = wrap.cMods; i < cRecords; ++i)
            pirOut[i].Event.KeyEvent.dwControlKeyState = stroke.dwState;
    }
    std::memcpy(pirOut + cRecords, wrap.rgirUp, sizeof(wrap.rgirUp));
    if (stroke.dwState & kLockBits) {
        for (size_t i = 0; i < wrap.cMods; ++i) {
            pirOut[i].Event.KeyEvent.dwControlKeyState |= stroke.dwState & kLockBits;
            pirOut[cRecords + i].Event.KeyEvent.dwControlKeyState |= stroke.dwState & kLockBits;
        }
    }
    return cRecords + wrap.cMods;
}

// The records of every 7-bit byte, made at compile time, so plain text is
// one fixed-size copy with no decision per byte. Bytes whose key needs more
// records than fit (Ctrl+Shift keys) have cRecords 0 and take the long way.
constexpr size_t kAsciiRecordsMax = 4;

// The counts apart from the records: the count is known early and the
// records sit at an 80-byte stride, which is quicker to index than one with
// the count inside.
struct AsciiRecordTable {
    INPUT_RECORD rgir[128][kAsciiRecordsMax];
    uint8_t rgcRecords[128];
    // By any byte, the count of a key that is plain text taken straight
    // from the table: 0 for ESC, for bytes from 0x80 and for keys that do
    // not fit. One load tells text from everything else.
    uint8_t rgcText[256];
};

constexpr AsciiRecordTable BuildAsciiRecords()
{
    AsciiRecordTable table{};
    for (size_t b = 0; b < 128; ++b) {
        INPUT_RECORD rgir[kMaxKeyStrokeRecords]{};
        const size_t cRecords = BuildKeyStrokeRecords(StrokeFromKey(kAsciiKeys[b]), rgir);
        if (cRecords > kAsciiRecordsMax)
            continue;
        for (size_t i = 0; i < cRecords; ++i)
            table.rgir[b][i] = rgir[i];
        table.rgcRecords[b] = static_cast<uint8_t>(cRecords);
        table.rgcText[b] = b == 0x1B ? 0 : static_cast<uint8_t>(cRecords);
    }
    return table;
}

inline constexpr AsciiRecordTable kAsciiRecords = BuildAsciiRecords();

// The records of a byte whose rgcText count is not 0: all four, whatever its
// count, as one fixed-size copy.
inline void CopyTextRecords(uint8_t b, INPUT_RECORD *pirOut)
{
    std::memcpy(pirOut, kAsciiRecords.rgir[b], sizeof(kAsciiRecords.rgir[b]));
}

// WriteKeyStroke for a 7-bit byte's key.
inline size_t WriteAsciiKey(uint8_t b, INPUT_RECORD *pirOut)
{
    const size_t cRecords = kAsciiRecords.rgcRecords[b];
    if (cRecords == 0)
        return WriteKeyStroke(StrokeFromKey(kAsciiKeys[b]), pirOut);
    CopyTextRecords(b, pirOut);
    return cRecords;
}

// One true key event, as a terminal that reports them gives it: a press or
// a repeat is a key-down record, a release a key-up record, with nothing
// made up around it. cp above the BMP is two records, one per UTF-16 unit.
struct KeyEvent {
    BOOL bKeyDown;
    WORD wRepeatCount;
    WORD wVk;
    WORD wScan;
    uint32_t cp;
    DWORD dwState;
};

inline size_t WriteKeyEvent(const KeyEvent &event, INPUT_RECORD *pirOut)
{
    WCHAR rgwch[2] = {0, 0};
    const size_t cUnits = SplitUtf16(event.cp, rgwch);
    for (size_t i = 0; i < cUnits; ++i) {
        pirOut[i] = MakeKeyRecord(event.bKeyDown, event.wVk, event.wScan, rgwch[i], event.dwState);
        pirOut[i].Event.KeyEvent.wRepeatCount = event.wRepeatCount;
    }
    return cUnits;
}
