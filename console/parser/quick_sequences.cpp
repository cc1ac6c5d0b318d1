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

// The longest report ReadSgrMouse reads, from its ESC: "ESC [ <", numbers
// of three, five and five digits, the two ';' and the final byte.
constexpr size_t kLongestQuickSgr = 3 + 3 + 1 + 5 + 1 + 5 + 1;

// The number of one to kMaxDigits digits at pb[*pi]: on success *pi moves to
// the byte after its digits, which is there to be looked at. False when no
// digit is there or the digits run to the end of the bytes. With kNearEnd
// false the caller knows the longest report fits in the bytes, so no digit
// needs a look at the end.
template <size_t kMaxDigits, bool kNearEnd>
bool ReadSgrNumber(const uint8_t *pb, size_t cb, size_t *pi, uint32_t *puValue)
{
    size_t i = *pi;
    uint32_t uValue = static_cast<uint32_t>(pb[i]) - '0';
    if (uValue > 9)
        return false;
    const size_t iEnd = !kNearEnd || i + kMaxDigits < cb ? i + kMaxDigits : cb;
    for (uint32_t uDigit; ++i < iEnd && (uDigit = static_cast<uint32_t>(pb[i]) - '0') <= 9;)
        uValue = uValue * 10 + uDigit;
    if (kNearEnd && i == cb)
        return false;
    *pi = i;
    *puValue = uValue;
    return true;
}

// "CSI < b;x;y M|m" with a button of up to three digits and positions of up
// to five: straight through, for the floods of motion a mouse sends. Returns
// the report's length, or 0 to leave it to the general loop.
template <bool kNearEnd> size_t ReadSgrMouse(const uint8_t *pb, size_t cb, MouseReport *pReport)
{
    size_t i = 3;
    uint32_t uCode, uColumn, uRow;
    if ((kNearEnd && i >= cb) || !ReadSgrNumber<3, kNearEnd>(pb, cb, &i, &uCode) || pb[i] != ';')
        return 0;
    ++i;
    if ((kNearEnd && i >= cb) || !ReadSgrNumber<5, kNearEnd>(pb, cb, &i, &uColumn) || pb[i] != ';')
        return 0;
    ++i;
    if ((kNearEnd && i >= cb) || !ReadSgrNumber<5, kNearEnd>(pb, cb, &i, &uRow) || (pb[i] | 0x20) != 'm')
        return 0;
    if (uCode > 255 || uColumn == 0 || uColumn > kMaxCoordinate || uRow == 0 || uRow > kMaxCoordinate)
        return 0;
    *pReport = {uCode, uColumn - 1, uRow - 1, pb[i] == 'm'};
    return i + 1;
}

// A key of the final-byte or tilde tables, with the modifiers of an xterm
// modifier parameter.
QuickTaken EmitTableKey(const TableKey &tableKey, uint32_t uModParam, size_t cb, INPUT_RECORD *pirOut)
{
    if (tableKey.key.wVk == 0)
        return kNotQuick;
    return {cb, WriteTableKey(tableKey, ModifiersFromParam(uModParam), pirOut)};
}

QuickTaken ParseQuickSgrMouse(InputParserState *pState, const uint8_t *pb, size_t cb, uint32_t msNow,
                              INPUT_RECORD *pirOut)
{
    // Every SGR report with numbers of plain length is read here; the rest
    // (zero-padded numbers, other shapes) is the general path's.
    MouseReport report;
    const size_t cbSgr =
        cb >= kLongestQuickSgr ? ReadSgrMouse<false>(pb, cb, &report) : ReadSgrMouse<true>(pb, cb, &report);
    if (cbSgr == 0)
        return kNotQuick;
    const bool fRecord = ApplyMouseReport(pState, report, true, msNow, pirOut);
    return {cbSgr, fRecord ? 1u : 0u};
}

// The longest sequence ParseQuickNumbered reads: its introducer, three
// numbers of the most digits, their two ';' and the final byte.
constexpr size_t kLongestQuickNumbered = 2 + kMaxQuickParams * (kMaxQuickDigits + 1);

// "CSI n[;P] ~", "CSI 1;P X", "SS3 P X": up to three plain numbers. With
// kNearEnd false the longest such sequence fits in the bytes.
template <bool kNearEnd> QuickTaken ParseQuickNumbered(bool fCsi, const uint8_t *pb, size_t cb, INPUT_RECORD *pirOut)
{
    size_t i = 2;
    uint32_t rgParam[kMaxQuickParams];
    size_t cParams = 0;
    for (;;) {
        if (kNearEnd && i == cb)
            return kNotQuick;
        const size_t iStart = i;
        uint32_t uValue = 0;
        for (uint32_t uDigit; (!kNearEnd || i < cb) && i - iStart <= kMaxQuickDigits &&
                              (uDigit = static_cast<uint32_t>(pb[i]) - '0') <= 9;
             ++i) {
            uValue = uValue * 10 + uDigit;
        }
        // Every number here has digits: no numbers at all is the other shape.
        if (i == iStart || i - iStart > kMaxQuickDigits || (kNearEnd && i == cb) || cParams == kMaxQuickParams)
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
    if (fCsi && bFinal == '~') {
        if (cParams > 2)
            return kNotQuick;
        const uint32_t uCode = rgParam[0];
        // Paste brackets and keys past the table go the general way.
        if (uCode >= kTildeIndexSize)
            return kNotQuick;
        return EmitTableKey(kTildeTableKeys[uCode], cParams == 2 ? rgParam[1] : 1, cbSequence, pirOut);
    }
    if (fCsi && IsSpecialCsiFinal(bFinal))
        return kNotQuick;
    const TableKey &tableKey = kFinalTableKeys[fCsi][bFinal - 0x40u];
    switch (cParams) {
    case 1:
        return EmitTableKey(tableKey, rgParam[0], cbSequence, pirOut);
    case 2:
        return rgParam[0] == 1 ? EmitTableKey(tableKey, rgParam[1], cbSequence, pirOut) : kNotQuick;
    default:
        return kNotQuick;
    }
}

} // namespace

QuickTaken ParseQuickSequence(InputParserState *pState, const uint8_t *pb, size_t cb, uint32_t msNow,
                              INPUT_RECORD *pirOut)
{
    const bool fCsi = IsCsiIntroducer(pb[1]);
    const uint8_t b2 = pb[2];
    if (fCsi) {
        if (b2 == '<')
            return ParseQuickSgrMouse(pState, pb, cb, msNow, pirOut);
        if (b2 == 'I' || b2 == 'O') {
            pirOut->EventType = FOCUS_EVENT;
            pirOut->Event.FocusEvent.bSetFocus = b2 == 'I' ? TRUE : FALSE;
            return {3, 1};
        }
    }
    // Keys that are true key events are the general path's.
    if (pState->uKeyboardFlags & kKeyboardEventTypes)
        return kNotQuick;
    if (IsFinalByte(b2)) {
        // "CSI X" and "SS3 X": a key named by its final byte alone. The
        // Linux console's "CSI [ X" and the finals the general path gives a
        // meaning of their own are the general path's.
        const TableKey &tableKey = kFinalTableKeys[fCsi][b2 - 0x40u];
        if (tableKey.key.wVk == 0 || (fCsi && (b2 == kLinuxPrefix || IsSpecialCsiFinal(b2))))
            return kNotQuick;
        return {3, WriteTableKey(tableKey, 0, pirOut)};
    }
    return cb >= kLongestQuickNumbered ? ParseQuickNumbered<false>(fCsi, pb, cb, pirOut)
                                       : ParseQuickNumbered<true>(fCsi, pb, cb, pirOut);
}
