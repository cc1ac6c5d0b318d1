#include "console/parser/input_origin.h"

#include <cstring>

#include "console/parser/key_table.h"

const char *const kViaKitty = "kitty";
const char *const kViaWin32InputMode = "win32-input-mode";
const char *const kViaCsi = "csi";
const char *const kViaSs3 = "ss3";
const char *const kViaText = "text";
const char *const kViaSgrMouse = "sgr-mouse";
const char *const kViaX10Mouse = "x10-mouse";
const char *const kViaUrxvtMouse = "urxvt-mouse";
const char *const kViaFocus = "focus";
const char *const kViaSize = "size";

namespace {

constexpr uint8_t kEscByte = 0x1B;

bool HasRecordOf(const INPUT_RECORD *pir, size_t cRecords, WORD wType)
{
    for (size_t i = 0; i < cRecords; i++) {
        if (pir[i].EventType == wType)
            return true;
    }
    return false;
}

bool IsModifierKey(WORD wVk)
{
    return wVk == kVkShift || wVk == kVkControl || wVk == kVkMenu;
}

// The key-down record that stands for what the terminal sent in a stroke
// the parser wraps: the first of a key that is not a modifier, or the first
// key-down at all.
size_t ObservedStrokeRecord(const INPUT_RECORD *pir, size_t cRecords)
{
    size_t iFirstDown = cRecords;
    for (size_t i = 0; i < cRecords; i++) {
        if (pir[i].EventType != KEY_EVENT || !pir[i].Event.KeyEvent.bKeyDown)
            continue;
        if (!IsModifierKey(pir[i].Event.KeyEvent.wVirtualKeyCode))
            return i;
        if (iFirstDown == cRecords)
            iFirstDown = i;
    }
    return iFirstDown;
}

// One key event of a terminal's: records that all go the same way, one per
// UTF-16 unit, where a stroke always has its key go down and up.
bool IsKeyEventShape(const INPUT_RECORD *pir, size_t cRecords)
{
    for (size_t i = 0; i < cRecords; i++) {
        if (pir[i].EventType != KEY_EVENT || pir[i].Event.KeyEvent.bKeyDown != pir[0].Event.KeyEvent.bKeyDown)
            return false;
    }
    return cRecords <= 2;
}

} // namespace

const char *InputVia(const uint8_t *pb, size_t cb, const INPUT_RECORD *pir, size_t cRecords)
{
    // An ESC before a sequence is Alt with that sequence's key.
    if (cb >= 3 && pb[0] == kEscByte && pb[1] == kEscByte) {
        ++pb;
        --cb;
    }
    if (cb < 2 || pb[0] != kEscByte)
        return kViaText;
    if (pb[1] == 'O')
        return kViaSs3;
    if (pb[1] != '[')
        return kViaText; // Alt with a character, or a string's cut start
    if (HasRecordOf(pir, cRecords, MOUSE_EVENT)) {
        if (cb > 2 && pb[2] == '<')
            return kViaSgrMouse;
        if (cb > 2 && pb[2] == 'M')
            return kViaX10Mouse;
        return kViaUrxvtMouse;
    }
    if (HasRecordOf(pir, cRecords, FOCUS_EVENT))
        return kViaFocus;
    const uint8_t bFinal = pb[cb - 1];
    if (bFinal == '_')
        return kViaWin32InputMode;
    // With kitty's flags on, a key in its legacy form (CSI 1;5A) is a true
    // key event too, where a legacy terminal's makes a stroke.
    if (bFinal == 'u' || memchr(pb, ':', cb) != nullptr || IsKeyEventShape(pir, cRecords))
        return kViaKitty;
    return kViaCsi;
}

void DescribeInputRecords(const uint8_t *pb, size_t cb, const INPUT_RECORD *pir, size_t cRecords,
                          InputRecordFacts *pFacts)
{
    if (cRecords == 0)
        return;
    InputRecordFacts facts;
    facts.pszVia = InputVia(pb, cb, pir, cRecords);
    facts.fFromBytes = true;
    facts.fSynthesized = false;
    facts.fBytesCut = cb > kMaxRecordFactBytes;
    facts.cbBytes = static_cast<BYTE>(facts.fBytesCut ? kMaxRecordFactBytes : cb);
    memcpy(facts.abBytes, pb, facts.cbBytes);
    // Key events as a terminal reports them (kitty's with event types,
    // win32-input-mode's) stand as they are, but for the second half of a
    // character beyond the BMP; a stroke is one key press the parser
    // dresses in its release and its modifiers.
    const bool fKeyEvents = IsKeyEventShape(pir, cRecords);
    const size_t iObserved = fKeyEvents ? 0 : ObservedStrokeRecord(pir, cRecords);
    for (size_t i = 0; i < cRecords; i++) {
        pFacts[i] = facts;
        if (pir[i].EventType == KEY_EVENT)
            pFacts[i].fSynthesized = i != iObserved;
        else if (pir[i].EventType == MOUSE_EVENT)
            pFacts[i].fSynthesized = (pir[i].Event.MouseEvent.dwEventFlags & DOUBLE_CLICK) != 0;
    }
}
