#include "console/parser/kitty_keys.h"

#include "console/parser/key_table.h"
#include "console/parser/sequence_keys.h"

namespace {

constexpr uint32_t kEventPress = 1;
constexpr uint32_t kEventRelease = 3;

struct EventModifiers {
    bool fValid;
    bool fRelease;
    DWORD dwState;
};

// Parameter i as "mods[:event]"; absent means a press with none.
EventModifiers ReadEventModifiers(const CsiParams &params, size_t i)
{
    if (i >= params.cParams)
        return {true, false, 0};
    if (params.rgcFields[i] > 2)
        return {false, false, 0};
    const uint32_t uEvent = params.rgcFields[i] == 2 ? params.rgValue[i][1] : kEventPress;
    if (uEvent < kEventPress || uEvent > kEventRelease)
        return {false, false, 0};
    return {true, uEvent == kEventRelease, ModifiersFromParam(CsiParamOr(params, i, 1))};
}

SequenceKind MakeEvent(const KeyInfo &key, uint32_t cp, const EventModifiers &mods, KeyEvent *pEvent)
{
    if (!mods.fValid)
        return SequenceKind::kUnknown;
    *pEvent = {mods.fRelease ? FALSE : TRUE, 1, key.wVk, key.wScan, cp,
               mods.dwState | (key.dwState & ENHANCED_KEY)};
    return SequenceKind::kKeyEvent;
}

// The US key of a 7-bit character, with no state of its own.
KeyInfo UsKey(uint32_t cp)
{
    if (cp >= 0x80)
        return kKeyUnknown;
    KeyInfo key = kAsciiKeys[cp];
    key.dwState = 0;
    return key;
}

// What a text key types when the terminal sends no text for it: Ctrl makes
// a letter its control character (and nothing with Alt as well, as on a
// console), Shift and Caps Lock its case, Shift the other keys' upper mark.
uint32_t TypedCharacter(uint32_t cp, uint32_t cpShifted, DWORD dwState)
{
    const bool fCtrl = (dwState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool fAlt = (dwState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    const bool fLetter = cp >= 'a' && cp <= 'z';
    if (fCtrl && fLetter)
        return fAlt ? 0 : cp - 'a' + 1;
    if (fLetter) {
        const bool fUpper = ((dwState & SHIFT_PRESSED) != 0) != ((dwState & CAPSLOCK_ON) != 0);
        return fUpper ? cp - 'a' + 'A' : cp;
    }
    if ((dwState & SHIFT_PRESSED) && cpShifted != 0)
        return cpShifted;
    if ((dwState & SHIFT_PRESSED) && cp < 0x80) {
        for (uint32_t ch = 0x20; ch < 0x7F; ++ch) {
            if (kAsciiKeys[ch].wVk == kAsciiKeys[cp].wVk && (kAsciiKeys[ch].dwState & SHIFT_PRESSED))
                return ch;
        }
    }
    return cp;
}

bool IsTextCodePoint(uint32_t cp)
{
    return cp >= 0x20 && cp <= 0x10FFFF && cp != 0x7F && !(cp >= 0xD800 && cp <= 0xDFFF) &&
           !(cp >= 0xE000 && cp <= 0xF8FF);
}

SequenceKind DecodeCodeKey(const CsiParams &params, KeyEvent *pEvent)
{
    if (params.cParams == 0 || params.cParams > 3 || params.rgfEmpty[0])
        return SequenceKind::kUnknown;
    const uint32_t uCode = params.rgValue[0][0];
    const uint32_t cpShifted = params.rgcFields[0] >= 2 ? params.rgValue[0][1] : 0;
    const uint32_t cpBase = params.rgcFields[0] >= 3 ? params.rgValue[0][2] : 0;
    EventModifiers mods = ReadEventModifiers(params, 1);
    if (!mods.fValid)
        return SequenceKind::kUnknown;
    uint32_t cpText = 0;
    if (params.cParams == 3) {
        if (params.rgfEmpty[2] || !IsTextCodePoint(params.rgValue[2][0]))
            return SequenceKind::kUnknown;
        cpText = params.rgValue[2][0];
    }

    const bool fCtrl = (mods.dwState & LEFT_CTRL_PRESSED) != 0;
    switch (uCode) {
    case 27:
        return MakeEvent(kKeyEscape, 0x1B, mods, pEvent);
    case 13:
        return MakeEvent(kKeyEnter, fCtrl ? 0x0A : 0x0D, mods, pEvent);
    case 9:
        return MakeEvent(kKeyTab, 0x09, mods, pEvent);
    case 8:
    case 127:
        return MakeEvent(kKeyBackspace, fCtrl ? 0x7F : 0x08, mods, pEvent);
    default:
        break;
    }
    if (const KittyFunctionalEntry *pEntry = FindKittyFunctionalKey(uCode)) {
        if (pEntry->dwOwnBit != 0) {
            // The terminal's view of the modifier's own bit varies; the
            // console's is set on the key's down record and clear on its up.
            constexpr DWORD kSameModifier[] = {SHIFT_PRESSED, LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED,
                                               LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED};
            for (DWORD dwClass : kSameModifier) {
                if (pEntry->dwOwnBit & dwClass)
                    mods.dwState &= ~dwClass;
            }
            if (!mods.fRelease)
                mods.dwState |= pEntry->dwOwnBit;
        }
        return MakeEvent(pEntry->key, cpText != 0 ? cpText : pEntry->key.wch, mods, pEvent);
    }
    if (!IsTextCodePoint(uCode))
        return SequenceKind::kUnknown;
    // The key is the one of the base layout where the terminal names it, so
    // another layout still gets the US key's code.
    const KeyInfo key = UsKey(cpBase != 0 ? cpBase : uCode);
    const uint32_t cp = cpText != 0 ? cpText : TypedCharacter(uCode, cpShifted, mods.dwState);
    return MakeEvent(key, cp, mods, pEvent);
}

} // namespace

SequenceKind DecodeKittyKeyEvent(const SequenceFrame &frame, KeyEvent *pEvent)
{
    const CsiParams &params = frame.params;
    if (frame.bFinal == 'u')
        return DecodeCodeKey(params, pEvent);
    if (frame.bFinal == '~') {
        if (params.cParams == 0 || params.cParams > 2 || params.rgfEmpty[0] || HasSubParams(params, 0))
            return SequenceKind::kUnknown;
        const uint32_t uCode = params.rgValue[0][0];
        const KeyInfo key = uCode < kTildeIndexSize ? kTildeIndex[uCode] : uCode == 57427 ? kKeyClear : kKeyUnknown;
        if (key.wVk == 0)
            return SequenceKind::kUnknown;
        return MakeEvent(key, key.wch, ReadEventModifiers(params, 1), pEvent);
    }
    const KeyInfo &key = kCsiFinalIndex[frame.bFinal - 0x40];
    if (params.cParams == 0)
        return MakeEvent(key, key.wch, {true, false, 0}, pEvent);
    if (CsiParamOr(params, 0, 1) != 1 || HasSubParams(params, 0))
        return SequenceKind::kUnknown;
    return MakeEvent(key, key.wch, ReadEventModifiers(params, 1), pEvent);
}

bool IsKittyKeyReport(const SequenceFrame &frame)
{
    if (!IsCsiIntroducer(frame.bIntroducer) || frame.bPrefix != 0 || frame.bIntermediate != 0 ||
        frame.fMalformed || !frame.fParamsValid)
        return false;
    if (frame.bFinal == 'u' || frame.bFinal == '~')
        return true;
    if (frame.bFinal < 0x40)
        return false;
    // rxvt's lower-case finals and Shift+Tab carry a modifier of their own,
    // and a lone number before a final is an older modifier form.
    const KeyInfo &key = kCsiFinalIndex[frame.bFinal - 0x40];
    return key.wVk != 0 && (key.dwState & ~ENHANCED_KEY) == 0 &&
           (frame.params.cParams == 0 || frame.params.cParams == 2);
}
