/*
 * Generates a fixed script of console input records with matching facts. BuildTypedSession repeats
 * a round of typing, pointer movement and an arrow key until both arrays are full; the helpers
 * shape each input into records and hand them to Put, which appends them. One SessionWriter
 * carries the write position through all of this, so the order of calls is the order of the
 * records.
 */
#include "bench/typed_session.h"

#include <cstdio>
#include <cstring>

namespace {

struct SessionWriter {
    INPUT_RECORD *pir;
    InputRecordFacts *pFacts;
    size_t iNext;
};

// Scan codes of the letters on a US keyboard, 'a' to 'z'.
constexpr BYTE kLetterScanCodes[26] = {0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c};

void Put(SessionWriter *pWriter, const INPUT_RECORD &ir, const char *pszVia, const char *pchBytes,
         bool fSynthesized)
{
    // Dropping what does not fit lets the helpers write whole rounds without counting; the last
    // round is simply cut short.
    if (pWriter->iNext >= kSessionRecords)
        return;
    pWriter->pir[pWriter->iNext] = ir;
    InputRecordFacts &facts = pWriter->pFacts[pWriter->iNext];
    // Clearing first leaves fBytesCut false and, for a record without bytes, fFromBytes and
    // cbBytes at zero.
    std::memset(&facts, 0, sizeof facts);
    facts.pszVia = pszVia;
    if (pchBytes != nullptr) {
        const size_t cb = std::strlen(pchBytes);
        facts.fFromBytes = true;
        facts.fSynthesized = fSynthesized;
        facts.cbBytes = static_cast<BYTE>(cb);
        // Callers must keep pchBytes within kMaxRecordFactBytes; the longest report of the
        // session, such as ESC [<35;55;10M, has 12 bytes.
        std::memcpy(facts.abBytes, pchBytes, cb);
    }
    pWriter->iNext++;
}

INPUT_RECORD KeyOf(bool fDown, WORD vk, WORD scan, WCHAR wch, DWORD dwState)
{
    INPUT_RECORD ir;
    std::memset(&ir, 0, sizeof ir);
    ir.EventType = KEY_EVENT;
    ir.Event.KeyEvent.bKeyDown = fDown;
    ir.Event.KeyEvent.wRepeatCount = 1;
    ir.Event.KeyEvent.wVirtualKeyCode = vk;
    ir.Event.KeyEvent.wVirtualScanCode = scan;
    ir.Event.KeyEvent.uChar.UnicodeChar = wch;
    ir.Event.KeyEvent.dwControlKeyState = dwState;
    return ir;
}

// A key the terminal sends as it goes down: its up record is the reader's.
void PutKeyStroke(SessionWriter *pWriter, WORD vk, WORD scan, WCHAR wch, DWORD dwState, const char *pszVia,
                  const char *pchBytes)
{
    Put(pWriter, KeyOf(true, vk, scan, wch, dwState), pszVia, pchBytes, false);
    Put(pWriter, KeyOf(false, vk, scan, wch, dwState), pszVia, pchBytes, true);
}

// A modifier's down and up records around a key, all made from its bytes.
void PutModified(SessionWriter *pWriter, WORD vkModifier, WORD scanModifier, DWORD dwModifier, WORD vk,
                 WORD scan, WCHAR wch, DWORD dwKeyState, const char *pszVia, const char *pchBytes)
{
    // The modifier's down record already carries its state bit and its up record no longer does.
    // All four records repeat the same bytes, and just the key's own down record is not marked
    // synthesized.
    Put(pWriter, KeyOf(true, vkModifier, scanModifier, 0, dwModifier), pszVia, pchBytes, true);
    PutKeyStroke(pWriter, vk, scan, wch, dwModifier | dwKeyState, pszVia, pchBytes);
    Put(pWriter, KeyOf(false, vkModifier, scanModifier, 0, 0), pszVia, pchBytes, true);
}

// A lower-case letter becomes two records and a capital four; a character that no branch handles
// adds nothing.
void PutText(SessionWriter *pWriter, const char *pszText)
{
    for (const char *pch = pszText; *pch != '\0'; pch++) {
        const char rgchByte[2] = {*pch, '\0'};
        const char ch = *pch;
        // The virtual key is the capital's code: 'h' gives vk 0x48, scan code 0x23 and character
        // 'h'.
        if (ch >= 'a' && ch <= 'z')
            PutKeyStroke(pWriter, static_cast<WORD>(ch - 'a' + 'A'), kLetterScanCodes[ch - 'a'],
                         static_cast<WCHAR>(ch), 0, "text", rgchByte);
        else if (ch >= 'A' && ch <= 'Z')
            PutModified(pWriter, 0x10, 0x2a, SHIFT_PRESSED, static_cast<WORD>(ch), kLetterScanCodes[ch - 'A'],
                        static_cast<WCHAR>(ch), 0, "text", rgchByte);
        else if (ch == ' ')
            PutKeyStroke(pWriter, 0x20, 0x39, L' ', 0, "text", rgchByte);
        else if (ch == ',')
            PutKeyStroke(pWriter, 0xbc, 0x33, L',', 0, "text", rgchByte);
        else if (ch == '.')
            PutKeyStroke(pWriter, 0xbe, 0x34, L'.', 0, "text", rgchByte);
        else if (ch == '\r')
            PutKeyStroke(pWriter, 0x0d, 0x1c, L'\r', 0, "text", rgchByte);
    }
}

// An SGR mouse report's record and bytes: cb is the report's button code.
void PutMouse(SessionWriter *pWriter, int x, int y, DWORD dwButtons, DWORD dwFlags, int cb, char chFinal)
{
    INPUT_RECORD ir;
    std::memset(&ir, 0, sizeof ir);
    ir.EventType = MOUSE_EVENT;
    ir.Event.MouseEvent.dwMousePosition.X = static_cast<SHORT>(x);
    ir.Event.MouseEvent.dwMousePosition.Y = static_cast<SHORT>(y);
    ir.Event.MouseEvent.dwButtonState = dwButtons;
    ir.Event.MouseEvent.dwEventFlags = dwFlags;
    char szBytes[kMaxRecordFactBytes];
    // Reports count cells from 1 and records from 0: column 10, row 5 with code 35 gives ESC
    // [<35;11;6M.
    std::snprintf(szBytes, sizeof szBytes, "\x1b[<%d;%d;%d%c", cb, x + 1, y + 1, chFinal);
    Put(pWriter, ir, "sgr", szBytes, false);
}

void PutResize(SessionWriter *pWriter, int cols, int rows)
{
    INPUT_RECORD ir;
    std::memset(&ir, 0, sizeof ir);
    ir.EventType = WINDOW_BUFFER_SIZE_EVENT;
    ir.Event.WindowBufferSizeEvent.dwSize.X = static_cast<SHORT>(cols);
    ir.Event.WindowBufferSizeEvent.dwSize.Y = static_cast<SHORT>(rows);
    Put(pWriter, ir, "signal", nullptr, false);
}

} // namespace

void BuildTypedSession(INPUT_RECORD *pirRecords, InputRecordFacts *pFacts)
{
    SessionWriter writer = {pirRecords, pFacts, 0};
    // A round adds 120 records, and each fourth one a resize more, so the 12928 records run out 62
    // records into the 108th round.
    for (int iRound = 0; writer.iNext < kSessionRecords; iRound++) {
        PutText(&writer, "Hello world, this is ");
        // The pointer goes to a word, clicks it and turns the wheel a notch.
        const int x0 = 10 + iRound % 40;
        for (int i = 0; i < 6; i++)
            PutMouse(&writer, x0 + i, 5 + i / 2, 0, MOUSE_MOVED, 35, 'M');
        // Press and release share button code 0; the final M or m tells them apart.
        PutMouse(&writer, x0 + 6, 8, FROM_LEFT_1ST_BUTTON_PRESSED, 0, 0, 'M');
        PutMouse(&writer, x0 + 6, 8, 0, 0, 0, 'm');
        // The high word is the signed wheel delta: 0x0078 is 120 on even rounds, 0xff88 is -120 on
        // odd ones.
        PutMouse(&writer, x0 + 6, 8, iRound % 2 == 0 ? 0x00780000 : 0xff880000, MOUSE_WHEELED,
                 iRound % 2 == 0 ? 64 : 65, 'M');
        PutMouse(&writer, x0 + 5, 9, 0, MOUSE_MOVED, 35, 'M');
        // A word back with Ctrl+Left, and on.
        PutModified(&writer, 0x11, 0x1d, LEFT_CTRL_PRESSED, 0x25, 0x4b, 0, ENHANCED_KEY, "csi", "\x1b[1;5D");
        PutText(&writer, "Typed text, and Mouse moves.\r");
        // Rounds 3, 11 and 19 resize to 120 by 40, rounds 7, 15 and 23 to 100 by 30, so successive
        // resizes differ.
        if (iRound % 4 == 3)
            PutResize(&writer, iRound % 8 == 3 ? 120 : 100, iRound % 8 == 3 ? 40 : 30);
    }
}
