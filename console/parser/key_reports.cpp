#include "console/parser/key_reports.h"

namespace {

struct KeyModifiers {
    bool fValid;
    uint32_t uEvent;
    DWORD dwState;
};

// Parameter i as "mods[:event]"; absent means a press with none.
KeyModifiers ReadKeyModifiers(const CsiParams &params, size_t i)
{
    if (i >= params.cParams)
        return {true, kKeyEventPress, 0};
    if (params.rgcFields[i] > 2)
        return {false, 0, 0};
    const uint32_t uEvent = params.rgcFields[i] == 2 ? params.rgValue[i][1] : kKeyEventPress;
    if (uEvent < kKeyEventPress || uEvent > kKeyEventRelease)
        return {false, 0, 0};
    return {true, uEvent, ModifiersFromParam(CsiParamOr(params, i, 1))};
}

bool IsTextCodePoint(uint32_t cp)
{
    return cp >= 0x20 && cp <= 0x10FFFF && cp != 0x7F && !(cp >= 0xD800 && cp <= 0xDFFF) &&
           !(cp >= 0xE000 && cp <= 0xF8FF);
}

bool IsAsciiLetter(uint32_t cp)
{
    return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
}

// The US key of a 7-bit character, with no state of its own: the report
// says which modifiers are held.
KeyInfo UsKey(uint32_t cp)
{
    if (cp >= 0x80)
        return kKeyWithoutCode;
    KeyInfo key = kAsciiKeys[cp];
    key.dwState = 0;
    return key;
}

// What a text key types when the terminal sends no text for it, as a
// Windows console has it: Ctrl makes a letter its control character, and
// Ctrl with Alt makes none; Shift and Caps Lock make a letter's case, and
// Shift the other keys' upper mark.
uint32_t TypedCharacter(uint32_t cp, uint32_t cpShifted, DWORD dwState)
{
    const bool fCtrl = (dwState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool fAlt = (dwState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    const bool fShift = (dwState & SHIFT_PRESSED) != 0;
    if (IsAsciiLetter(cp)) {
        const uint32_t cpLower = cp | 0x20;
        if (fCtrl)
            return fAlt ? 0 : cpLower - 'a' + 1;
        const bool fUpper = fShift != ((dwState & CAPSLOCK_ON) != 0);
        return fUpper ? cpLower - 'a' + 'A' : cpLower;
    }
    if (fShift && cpShifted != 0)
        return cpShifted;
    if (fShift && cp < 0x80) {
        for (uint32_t ch = 0x20; ch < 0x7F; ++ch) {
            if (kAsciiKeys[ch].wVk == kAsciiKeys[cp].wVk && (kAsciiKeys[ch].dwState & SHIFT_PRESSED))
                return ch;
        }
    }
    return cp;
}

void FillReport(const KeyInfo &key, const KeyModifiers &mods, uint32_t cpTyped, KeyReport *pReport)
{
    pReport->dwMods = mods.dwState;
    pReport->uEvent = mods.uEvent;
    pReport->key = key;
    pReport->cpTyped = cpTyped;
}

// A key named by its code, as kitty and modifyOtherKeys name it.
bool ReadCodeKey(const KeyModifiers &mods, KeyReport *pReport)
{
    const bool fCtrl = (mods.dwState & LEFT_CTRL_PRESSED) != 0;
    pReport->dwOwnBit = 0;
    switch (pReport->uCode) {
    case 27:
        FillReport(kKeyEscape, mods, 0x1B, pReport);
        return true;
    case 13:
        FillReport(kKeyEnter, mods, fCtrl ? 0x0A : 0x0D, pReport);
        return true;
    case 9:
        FillReport(kKeyTab, mods, 0x09, pReport);
        return true;
    case 8:
    case 127:
        FillReport(kKeyBackspace, mods, fCtrl ? 0x7F : 0x08, pReport);
        return true;
    default:
        break;
    }
    if (const KittyFunctionalEntry *pEntry = FindKittyFunctionalKey(pReport->uCode)) {
        FillReport(pEntry->key, mods, pReport->cpText != 0 ? pReport->cpText : pEntry->key.wch, pReport);
        pReport->dwOwnBit = pEntry->dwOwnBit;
        return true;
    }
    if (!IsTextCodePoint(pReport->uCode))
        return false;
    // The key is the one of the base layout where the terminal names it, so
    // another layout still gets the US key's code.
    const KeyInfo key = UsKey(pReport->cpBase != 0 ? pReport->cpBase : pReport->uCode);
    const uint32_t cpTyped = pReport->cpText != 0
                                 ? pReport->cpText
                                 : TypedCharacter(pReport->uCode, pReport->cpShifted, mods.dwState);
    FillReport(key, mods, cpTyped, pReport);
    return true;
}

bool ReadKeyOfTable(const KeyInfo &key, const KeyModifiers &mods, KeyReport *pReport)
{
    if (!mods.fValid || key.wVk == 0)
        return false;
    // A key of the tables: no code, text or other layout to it.
    pReport->dwOwnBit = 0;
    FillReport(key, mods, key.wch, pReport);
    return true;
}

} // namespace

bool ReadKittyKeyReport(const CsiParams &params, KeyReport *pReport)
{
    if (params.cParams == 0 || params.cParams > 3 || params.rgfEmpty[0])
        return false;
    const KeyModifiers mods = ReadKeyModifiers(params, 1);
    if (!mods.fValid)
        return false;
    pReport->uCode = params.rgValue[0][0];
    pReport->cpShifted = params.rgcFields[0] >= 2 ? params.rgValue[0][1] : 0;
    pReport->cpBase = params.rgcFields[0] >= 3 ? params.rgValue[0][2] : 0;
    pReport->cpText = 0;
    if (params.cParams == 3) {
        if (params.rgfEmpty[2] || !IsTextCodePoint(params.rgValue[2][0]))
            return false;
        pReport->cpText = params.rgValue[2][0];
    }
    return ReadCodeKey(mods, pReport);
}

bool ReadTildeKeyReport(const CsiParams &params, KeyReport *pReport)
{
    if (params.cParams == 0 || params.rgfEmpty[0] || HasSubParams(params, 0))
        return false;
    const uint32_t uCode = params.rgValue[0][0];
    if (uCode == 27 && params.cParams == 3) {
        if (params.rgfEmpty[2] || HasSubParams(params, 2))
            return false;
        const KeyModifiers mods = ReadKeyModifiers(params, 1);
        if (!mods.fValid)
            return false;
        pReport->uCode = params.rgValue[2][0];
        pReport->cpShifted = 0;
        pReport->cpBase = 0;
        pReport->cpText = 0;
        return ReadCodeKey(mods, pReport);
    }
    if (params.cParams > 2)
        return false;
    return ReadKeyOfTable(LookupTildeKey(uCode), ReadKeyModifiers(params, 1), pReport);
}

bool ReadFinalByteKeyReport(const KeyInfo &key, const CsiParams &params, KeyReport *pReport)
{
    // "CSI 1;5A" is the usual form; a lone number ("SS3 2P") is the modifier.
    switch (params.cParams) {
    case 0:
        return ReadKeyOfTable(key, {true, kKeyEventPress, 0}, pReport);
    case 1:
        return ReadKeyOfTable(key, ReadKeyModifiers(params, 0), pReport);
    case 2:
        if (CsiParamOr(params, 0, 1) != 1 || HasSubParams(params, 0))
            return false;
        return ReadKeyOfTable(key, ReadKeyModifiers(params, 1), pReport);
    default:
        return false;
    }
}

KeyReport PressedKeyReport(const KeyInfo &key, DWORD dwMods)
{
    KeyReport report;
    report.dwOwnBit = 0;
    FillReport(key, {true, kKeyEventPress, dwMods}, key.wch, &report);
    return report;
}

KeyInfo LookupTildeKey(uint32_t uCode)
{
    if (uCode < kTildeIndexSize)
        return kTildeIndex[uCode];
    // kitty sends its keypad Begin so.
    if (uCode == kKittyKeypadBegin)
        return FindKittyFunctionalKey(kKittyKeypadBegin)->key;
    return kKeyUnknown;
}

SequenceKind FinishKeyReport(const KeyReport &report, bool fKeyEvent, KeyStroke *pStroke, KeyEvent *pEvent)
{
    const KeyInfo &key = report.key;
    const bool fRelease = report.uEvent == kKeyEventRelease;
    if (fKeyEvent) {
        DWORD dwState = report.dwMods;
        if (report.dwOwnBit != 0) {
            // The terminal's view of the modifier's own bit varies; the
            // console's is set on the key's down record and clear on its up.
            constexpr DWORD kSameModifier[] = {SHIFT_PRESSED, LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED,
                                               LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED};
            for (DWORD dwClass : kSameModifier) {
                if (report.dwOwnBit & dwClass)
                    dwState &= ~dwClass;
            }
            if (!fRelease)
                dwState |= report.dwOwnBit;
        }
        *pEvent = {fRelease ? FALSE : TRUE,
                   1,
                   key.wVk,
                   key.wScan,
                   report.cpTyped,
                   dwState | (key.dwState & ENHANCED_KEY)};
        return SequenceKind::kKeyEvent;
    }
    if (fRelease)
        return SequenceKind::kNoRecords;
    if (report.dwOwnBit != 0)
        return SequenceKind::kUnknown;
    *pStroke = {key.wVk, key.wScan, report.cpTyped, key.dwState | report.dwMods};
    return SequenceKind::kKey;
}
