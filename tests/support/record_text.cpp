/*
 * Spells records as text lines. DescribeRecord picks the spelling by event type and goes through
 * the same line functions that tests call for their expected values, so the two sides differ only
 * where the fields do.
 */
#include "tests/support/record_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The width is a minimum, padded with zeros: 0x1B in 4 digits gives "001B", while a larger value
// keeps all its digits.
std::string Hex(uint32_t u, int cDigits)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%0*X", cDigits, static_cast<unsigned>(u));
    return sz;
}

} // namespace

std::string KeyLine(bool fDown, WORD wVk, WORD wScan, WCHAR wch, DWORD dwState)
{
    // "key up" carries two more spaces so that the fields of both kinds line up.
    return std::string(fDown ? "key down" : "key up  ") + " vk=" + Hex(wVk, 2) + " scan=" + Hex(wScan, 2) +
           " char=" + Hex(wch, 4) + " state=" + Hex(dwState, 4);
}

std::string MouseLine(SHORT x, SHORT y, DWORD dwButtons, DWORD dwState, DWORD dwFlags)
{
    return "mouse x=" + std::to_string(x) + " y=" + std::to_string(y) + " buttons=" + Hex(dwButtons, 8) +
           " state=" + Hex(dwState, 4) + " flags=" + Hex(dwFlags, 1);
}

std::string FocusLine(bool fIn)
{
    return fIn ? "focus in" : "focus out";
}

std::string DescribeRecord(const INPUT_RECORD &ir)
{
    switch (ir.EventType) {
    case KEY_EVENT: {
        const KEY_EVENT_RECORD &ker = ir.Event.KeyEvent;
        std::string s = KeyLine(ker.bKeyDown != FALSE, ker.wVirtualKeyCode, ker.wVirtualScanCode,
                                ker.uChar.UnicodeChar, ker.dwControlKeyState);
        if (ker.wRepeatCount != 1)
            s += " repeat=" + std::to_string(ker.wRepeatCount);
        // A value such as 2 counts as down in the line above, so it is added here to keep the line
        // from matching that of a plain TRUE.
        if (ker.bKeyDown != FALSE && ker.bKeyDown != TRUE)
            s += " bKeyDown=" + std::to_string(ker.bKeyDown);
        return s;
    }
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD &mer = ir.Event.MouseEvent;
        return MouseLine(mer.dwMousePosition.X, mer.dwMousePosition.Y, mer.dwButtonState,
                         mer.dwControlKeyState, mer.dwEventFlags);
    }
    case FOCUS_EVENT:
        return FocusLine(ir.Event.FocusEvent.bSetFocus == TRUE);
    default:
        return "event type " + std::to_string(ir.EventType);
    }
}
