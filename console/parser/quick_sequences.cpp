#include "console/parser/quick_sequences.h"

#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"
#include "console/parser/mouse_decoder.h"
#include "console/parser/sequence_framing.h"
#include "console/parser/sequence_keys.h"

namespace {

constexpr size_t kMaxQuickParams = 3;
// Seven digits stay below kMaxCsiValue, so no number needs saturating.
constexpr size_t kMaxQuickDigits = 7;

constexpr QuickTaken kNotQuick = {0, 0};

// The CSI finals the general path gives a meaning of their own; every other
// final names a key through kCsiFinalIndex.
constexpr bool IsSpecialCsiFinal(uint8_t b)
{
    return b == '~' || b == '^' || b == '@' || b == 'u' || b == 'M' || b == 'I' || b == 'O' || b == 'R';
}

// The number of one to kMaxDigits digits at pb[*pi]: on success *pi moves to
// the byte after its digits, which is there to be looked at. False when no
// digit is there or the digits run to the end of the bytes.
template <size_t kMaxDigits> bool ReadSgrNumber(const uint8_t *pb, size_t cb, size_t *pi, uint32_t *puValue)
{
    size_t i = *pi;
    uint32_t uValue = static_cast<uint32_t>(pb[i]) - '0';
    if (uValue > 9)
        return false;
    const size_t iEnd = i + kMaxDigits < cb ? i + kMaxDigits : cb;
    for (uint32_t uDigit; ++i < iEnd && (uDigit = static_cast<uint32_t>(pb[i]) - '0') <= 9;)
        uValue = uValue * 10 + uDigit;
    if (i == cb)
        return false;
    *pi = i;
    *puValue = uValue;
    return true;
}

// "CSI < b;x;y M|m" with a button of up to three digits and positions of up
// to five: straight through, for the floods of motion a mouse sends. Returns
// the report's length, or 0 to leave it to the general loop.
size_t ReadSgrMouse(const uint8_t *pb, size_t cb, MouseReport *pReport)
{
    size_t i = 3;
    uint32_t uCode, uColumn, uRow;
    if (i >= cb || !ReadSgrNumber<3>(pb, cb, &i, &uCode) || pb[i] != ';')
        return 0;
    ++i;
    if (i >= cb || !ReadSgrNumber<5>(pb, cb, &i, &uColumn) || pb[i] != ';')
        return 0;
    ++i;
    if (i >= cb || !ReadSgrNumber<5>(pb, cb, &i, &uRow) || (pb[i] | 0x20) != 'm')
        return 0;
    if (uCode > 255 || uColumn == 0 || uColumn > kMaxCoordinate || uRow == 0 || uRow > kMaxCoordinate)
        return 0;
    *pReport = {uCode, uColumn - 1, uRow - 1, pb[i] == 'm'};
    return i + 1;
}

QuickTaken EmitQuickKey(const KeyInfo &key, uint32_t uModParam, size_t cb, INPUT_RECORD *pirOut)
{
    if (key.wVk == 0)
        return kNotQuick;
    KeyStroke stroke = StrokeFromKey(key);
    stroke.dwState |= ModifiersFromParam(uModParam);
    return {cb, WriteKeyStroke(stroke, pirOut)};
}

} // namespace

QuickTaken ParseQuickSequence(InputParserState *pState, const uint8_t *pb, size_t cb, uint32_t msNow,
                              INPUT_RECORD *pirOut)
{
    const bool fCsi = IsCsiIntroducer(pb[1]);
    if (fCsi && pb[2] == kLinuxPrefix)
        return kNotQuick;
    size_t i = 2;
    const bool fSgrMouse = fCsi && pb[i] == '<';
    if (fSgrMouse) {
        MouseReport report;
        const size_t cbSgr = ReadSgrMouse(pb, cb, &report);
        if (cbSgr != 0) {
            const bool fRecord = ApplyMouseReport(pState, report, true, msNow, pirOut);
            return {cbSgr, fRecord ? 1u : 0u};
        }
        ++i;
    }
    uint32_t rgParam[kMaxQuickParams];
    size_t cParams = 0;
    for (;;) {
        if (i == cb)
            return kNotQuick;
        const size_t iStart = i;
        uint32_t uValue = 0;
        for (uint32_t uDigit; i < cb && (uDigit = static_cast<uint32_t>(pb[i]) - '0') <= 9; ++i) {
            uValue = uValue * 10 + uDigit;
        }
        if (i == iStart) {
            // Only a sequence with no numbers at all may have no digits here.
            if (cParams != 0)
                return kNotQuick;
            break;
        }
        if (i - iStart > kMaxQuickDigits || i == cb || cParams == kMaxQuickParams)
            return kNotQuick;
        rgParam[cParams++] = uValue;
        if (pb[i] != ';')
            break;
        ++i;
    }
    const uint8_t bFinal = pb[i];
    if (!IsFinalByte(bFinal))
        return kNotQuick;
    const size_t cbSequence = i + 1;

    // Every SGR report with numbers of plain length was read above; the
    // rest (zero-padded numbers, other shapes) is the general path's. So are
    // keys that are true key events.
    if (fSgrMouse || (pState->uKeyboardFlags & kKeyboardEventTypes))
        return kNotQuick;
    if (fCsi && bFinal == '~') {
        if (cParams == 0 || cParams > 2)
            return kNotQuick;
        const uint32_t uCode = rgParam[0];
        // Paste brackets and keys past the table go the general way.
        if (uCode >= kTildeIndexSize)
            return kNotQuick;
        return EmitQuickKey(kTildeIndex[uCode], cParams == 2 ? rgParam[1] : 1, cbSequence, pirOut);
    }
    if (fCsi && IsSpecialCsiFinal(bFinal))
        return kNotQuick;
    const KeyInfo &key = fCsi ? kCsiFinalIndex[bFinal - 0x40] : kSs3FinalIndex[bFinal - 0x40];
    switch (cParams) {
    case 0:
        return EmitQuickKey(key, 1, cbSequence, pirOut);
    case 1:
        return EmitQuickKey(key, rgParam[0], cbSequence, pirOut);
    case 2:
        return rgParam[0] == 1 ? EmitQuickKey(key, rgParam[1], cbSequence, pirOut) : kNotQuick;
    default:
        return kNotQuick;
    }
}
