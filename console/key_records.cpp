/*
 * Expands one key stroke into a run of console key records, nesting the key's own records inside
 * those of its modifiers. The caller must have room for ten: three modifiers down, two down/up
 * pairs for a character above the BMP, three modifiers up.
 */
#include "console/key_records.h"

namespace {

void SetKeyRecord(INPUT_RECORD *pir, BOOL bKeyDown, WORD wVk, WORD wScan, WCHAR wch, DWORD dwState) {
    pir->EventType = KEY_EVENT;
    KEY_EVENT_RECORD &ker = pir->Event.KeyEvent;
    ker.bKeyDown = bKeyDown;
    ker.wRepeatCount = 1;
    ker.wVirtualKeyCode = wVk;
    ker.wVirtualScanCode = wScan;
    ker.uChar.UnicodeChar = wch;
    ker.dwControlKeyState = dwState;
}

struct Modifier {
    DWORD dwBit;
    WORD wVk;
    WORD wScan;
};

// Pressed in this order and released in the reverse, as a console host does.
constexpr Modifier kModifiers[3] = {
    {SHIFT_PRESSED, kVkShift, kScanShift},
    {LEFT_ALT_PRESSED, kVkMenu, kScanMenu},
    {LEFT_CTRL_PRESSED, kVkControl, kScanControl},
};

}  // namespace

size_t WriteKeyStroke(const KeyStroke &stroke, INPUT_RECORD *pirOut) {
    size_t cRecords = 0;
    const DWORD dwMods = stroke.dwState & kModifierBits;
    // Modifiers held so far, so each modifier record shows the state just after its own change:
    // Shift+Ctrl goes Shift, Shift|Ctrl, then Shift, 0 on release.
    DWORD dwHeld = 0;
    for (const Modifier &mod : kModifiers) {
        if (dwMods & mod.dwBit) {
            dwHeld |= mod.dwBit;
            SetKeyRecord(&pirOut[cRecords++], TRUE, mod.wVk, mod.wScan, 0, dwHeld);
        }
    }
    if (stroke.cp <= 0xFFFF) {
        const WCHAR wch = static_cast<WCHAR>(stroke.cp);
        // The key's records carry all of dwState, even bits that no modifier record shows.
        SetKeyRecord(&pirOut[cRecords++], TRUE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
        SetKeyRecord(&pirOut[cRecords++], FALSE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
    } else {
        // U+1F600 leaves 0xF600: its high bits, 0x3D, give 0xD83D and its low ten, 0x200, give
        // 0xDE00.
        const uint32_t cpOffset = stroke.cp - 0x10000;
        const WCHAR rgwch[2] = {static_cast<WCHAR>(0xD800 + (cpOffset >> 10)),
                                static_cast<WCHAR>(0xDC00 + (cpOffset & 0x3FF))};
        for (WCHAR wch : rgwch) {
            SetKeyRecord(&pirOut[cRecords++], TRUE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
            SetKeyRecord(&pirOut[cRecords++], FALSE, stroke.wVk, stroke.wScan, wch, stroke.dwState);
        }
    }
    // Testing before the decrement gives 2, 1, 0, so the unsigned index is never used after it
    // wraps.
    for (size_t i = 3; i-- > 0;) {
        const Modifier &mod = kModifiers[i];
        if (dwMods & mod.dwBit) {
            dwHeld &= ~mod.dwBit;
            SetKeyRecord(&pirOut[cRecords++], FALSE, mod.wVk, mod.wScan, 0, dwHeld);
        }
    }
    return cRecords;
}
