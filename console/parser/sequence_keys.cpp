#include "console/parser/sequence_keys.h"

namespace {

constexpr uint32_t kKittyRelease = 3;

struct Modifiers {
    bool fValid;
    bool fRelease;
    DWORD dwState;
};

// Parameter i as a modifier field "P[:event]"; absent means none.
Modifiers ReadModifiers(const CsiParams &params, size_t i)
{
    if (i >= params.cParams)
        return {true, false, 0};
    if (params.rgcFields[i] > 2)
        return {false, false, 0};
    const uint32_t uEvent = params.rgcFields[i] == 2 ? params.rgValue[i][1] : 1;
    return {true, uEvent == kKittyRelease, ModifiersFromParam(CsiParamOr(params, i, 1))};
}

SequenceKind Finish(const KeyInfo &key, const Modifiers &mods, KeyStroke *pStroke)
{
    if (!mods.fValid || key.wVk == 0)
        return SequenceKind::kUnknown;
    if (mods.fRelease)
        return SequenceKind::kNoRecords;
    *pStroke = StrokeFromKey(key);
    pStroke->dwState |= mods.dwState;
    return SequenceKind::kKey;
}

KeyInfo LookupTildeKey(uint32_t uCode)
{
    if (uCode < kTildeIndexSize)
        return kTildeIndex[uCode];
    if (uCode == 57427)
        return kKeyClear; // kitty's keypad Begin
    return kKeyUnknown;
}

// Caps Lock turns a letter's case the other way, as Shift does.
bool IsUpperLetter(uint32_t cp, DWORD dwState)
{
    const bool fShift = (dwState & SHIFT_PRESSED) != 0;
    const bool fCaps = (dwState & CAPSLOCK_ON) != 0;
    return (cp >= 'a' && cp <= 'z') && fShift != fCaps;
}

// The character Shift makes of a plain US key, or the character itself.
WCHAR ShiftedAscii(uint8_t ch)
{
    const KeyInfo &key = kAsciiKeys[ch];
    if (key.dwState & SHIFT_PRESSED)
        return key.wch;
    for (size_t i = 0x20; i < 0x7F; ++i) {
        if (kAsciiKeys[i].wVk == key.wVk && (kAsciiKeys[i].dwState & SHIFT_PRESSED))
            return kAsciiKeys[i].wch;
    }
    return key.wch;
}

// A key named by code point, as kitty and modifyOtherKeys send it.
SequenceKind KeyFromCodePoint(uint32_t cp, uint32_t cpShifted, const Modifiers &mods, KeyStroke *pStroke)
{
    if (!mods.fValid)
        return SequenceKind::kUnknown;
    if (mods.fRelease)
        return SequenceKind::kNoRecords;
    const DWORD dwMods = mods.dwState;
    const bool fCtrl = (dwMods & LEFT_CTRL_PRESSED) != 0;
    KeyInfo key = kKeyUnknown;
    switch (cp) {
    case 27:
        key = kKeyEscape;
        break;
    case 13:
        key = kKeyEnter;
        if (fCtrl)
            key.wch = 0x0A;
        break;
    case 9:
        key = kKeyTab;
        break;
    case 8:
    case 127:
        key = kKeyBackspace;
        if (fCtrl)
            key.wch = 0x7F;
        break;
    default:
        if (cp >= 0x20 && cp < 0x7F) {
            key = kAsciiKeys[cp];
            key.dwState &= SHIFT_PRESSED;
            if (fCtrl && key.wVk >= 'A' && key.wVk <= 'Z') {
                key.wch = static_cast<WCHAR>(key.wVk - 'A' + 1);
            } else if (cp >= 'a' && cp <= 'z') {
                key.wch = static_cast<WCHAR>(IsUpperLetter(cp, dwMods) ? cp - 'a' + 'A' : cp);
            } else if (dwMods & SHIFT_PRESSED) {
                key.wch = cpShifted != 0 && cpShifted <= 0xFFFF ? static_cast<WCHAR>(cpShifted)
                                                                : ShiftedAscii(static_cast<uint8_t>(cp));
            }
        } else if (const KittyFunctionalEntry *pEntry = FindKittyFunctionalKey(cp)) {
            // A modifier key alone is a true event; as a stroke it has no
            // meaning. Any other key is one, with a code or without.
            if (pEntry->dwOwnBit == 0) {
                *pStroke = StrokeFromKey(pEntry->key);
                pStroke->dwState |= dwMods;
                return SequenceKind::kKey;
            }
        } else if (cp > 0x7F && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) &&
                   !(cp >= 0xE000 && cp <= 0xF8FF)) {
            // Text with no US key: no key code, as for typed text.
            *pStroke = {0, 0, cpShifted != 0 && (dwMods & SHIFT_PRESSED) ? cpShifted : cp, dwMods};
            return SequenceKind::kKey;
        }
        break;
    }
    if (key.wVk == 0)
        return SequenceKind::kUnknown;
    *pStroke = StrokeFromKey(key);
    pStroke->dwState |= dwMods;
    return SequenceKind::kKey;
}

} // namespace

SequenceKind DecodeFinalByteKey(const KeyInfo &key, const CsiParams &params, KeyStroke *pStroke)
{
    // "CSI 1;5A" is the usual form; a lone number ("SS3 2P") is the modifier.
    switch (params.cParams) {
    case 0:
        return Finish(key, {true, false, 0}, pStroke);
    case 1:
        return Finish(key, ReadModifiers(params, 0), pStroke);
    case 2:
        if (CsiParamOr(params, 0, 1) != 1 || HasSubParams(params, 0))
            return SequenceKind::kUnknown;
        return Finish(key, ReadModifiers(params, 1), pStroke);
    default:
        return SequenceKind::kUnknown;
    }
}

SequenceKind DecodeTildeKey(const CsiParams &params, KeyStroke *pStroke)
{
    if (params.cParams == 0 || params.rgfEmpty[0] || HasSubParams(params, 0))
        return SequenceKind::kUnknown;
    const uint32_t uCode = params.rgValue[0][0];
    if (uCode == 27 && params.cParams == 3) {
        if (params.rgfEmpty[2] || HasSubParams(params, 2))
            return SequenceKind::kUnknown;
        return KeyFromCodePoint(params.rgValue[2][0], 0, ReadModifiers(params, 1), pStroke);
    }
    if (params.cParams > 2)
        return SequenceKind::kUnknown;
    return Finish(LookupTildeKey(uCode), ReadModifiers(params, 1), pStroke);
}

SequenceKind DecodeRxvtKey(const CsiParams &params, DWORD dwMods, KeyStroke *pStroke)
{
    if (params.cParams != 1 || params.rgfEmpty[0] || HasSubParams(params, 0))
        return SequenceKind::kUnknown;
    return Finish(LookupTildeKey(params.rgValue[0][0]), {true, false, dwMods}, pStroke);
}

SequenceKind DecodeKittyKey(const CsiParams &params, KeyStroke *pStroke)
{
    if (params.cParams == 0 || params.cParams > 3 || params.rgfEmpty[0])
        return SequenceKind::kUnknown;
    const uint32_t cpShifted = params.rgcFields[0] >= 2 ? params.rgValue[0][1] : 0;
    return KeyFromCodePoint(params.rgValue[0][0], cpShifted, ReadModifiers(params, 1), pStroke);
}

SequenceKind DecodeWin32InputKey(const CsiParams &params, KeyEvent *pEvent)
{
    // Vk, Sc, Uc, Kd, Cs, Rc; a field left out takes its default.
    uint32_t rgField[6] = {0, 0, 0, 0, 0, 1};
    constexpr uint32_t rgMax[6] = {0xFFFF, 0xFFFF, 0xFFFF, 1, kKnownControlKeyState, 0xFFFF};
    if (params.cParams > 6)
        return SequenceKind::kUnknown;
    for (size_t i = 0; i < params.cParams; ++i) {
        if (HasSubParams(params, i))
            return SequenceKind::kUnknown;
        if (!params.rgfEmpty[i])
            rgField[i] = params.rgValue[i][0];
        if (rgField[i] > rgMax[i])
            return SequenceKind::kUnknown;
    }
    *pEvent = {static_cast<BOOL>(rgField[3]),
               static_cast<WORD>(rgField[5]),
               static_cast<WORD>(rgField[0]),
               static_cast<WORD>(rgField[1]),
               rgField[2],
               rgField[4]};
    return SequenceKind::kKeyEvent;
}
