#include "console/parser/quick_sequences.h"

#include <cstddef>

#include <array>
#include <cstring>

#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"
#include "console/parser/mouse_decoder.h"
#include "console/parser/sequence_framing.h"
#include "console/parser/key_reports.h"

namespace {

constexpr size_t kMaxQuickParams = 3;
// Seven digits stay below kMaxCsiValue, so no number needs saturating.
constexpr size_t kMaxQuickDigits = 7;

constexpr QuickTaken kNotQuick = {0, 0};

// What the shortcut makes of a final byte or a tilde number, made at compile
// time: the key (wVk 0 for none, and for what is the general path's), and
// the records of the sequence with no numbers when they are a fixed copy:
// the key's two when it has no modifier and no lock of its own, or a focus
// report's one. The usual arrow, function key or focus report is then one
// lookup and one copy. A cache line each.
struct alignas(64) QuickKey {
    INPUT_RECORD rgirPlain[2];
    KeyInfo key;
    uint32_t cPlain; // 0: the records are not a fixed copy
};

constexpr QuickKey MakeQuickKey(const KeyInfo &key)
{
    QuickKey quick{};
    if (key.wVk == 0)
        return quick;
    quick.key = key;
    quick.rgirPlain[0] = MakeKeyRecord(TRUE, key.wVk, key.wScan, key.wch, key.dwState);
    quick.rgirPlain[1] = MakeKeyRecord(FALSE, key.wVk, key.wScan, key.wch, key.dwState);
    quick.cPlain = (key.dwState & (kModifierBits | kLockBits)) == 0 ? 2 : 0;
    return quick;
}

constexpr QuickKey MakeQuickFocus(bool fIn)
{
    // A constant union can be made through its first member only; a focus
    // record's one field lies where a key record's bKeyDown does.
    static_assert(offsetof(KEY_EVENT_RECORD, bKeyDown) == 0 && offsetof(FOCUS_EVENT_RECORD, bSetFocus) == 0 &&
                      sizeof(FOCUS_EVENT_RECORD::bSetFocus) == sizeof(KEY_EVENT_RECORD::bKeyDown),
                  "bSetFocus and bKeyDown share their bytes");
    QuickKey quick{};
    quick.rgirPlain[0] = INPUT_RECORD{FOCUS_EVENT, {KEY_EVENT_RECORD{fIn ? TRUE : FALSE, 0, 0, 0, {0}, 0}}};
    quick.cPlain = 1;
    return quick;
}

using QuickFinalTable = std::array<QuickKey, kFinalIndexSize>;

constexpr QuickFinalTable BuildQuickFinals(bool fCsi)
{
    QuickFinalTable rgQuick{};
    // The general decoder's own tables: a final it gives a meaning of its own
    // ("CSI M", "CSI u", "CSI ~", "CSI [") has no key in them, and "CSI R"
    // is F3 both ways. Every parser test and the fuzzer compare the two.
    for (size_t i = 0; i < kFinalIndexSize; ++i)
        rgQuick[i] = MakeQuickKey(fCsi ? kCsiFinalIndex[i] : kSs3FinalIndex[i]);
    if (fCsi) {
        rgQuick['I' - 0x40] = MakeQuickFocus(true);
        rgQuick['O' - 0x40] = MakeQuickFocus(false);
    }
    return rgQuick;
}

constexpr std::array<QuickKey, kTildeIndexSize> BuildQuickTildes()
{
    std::array<QuickKey, kTildeIndexSize> rgQuick{};
    for (size_t i = 0; i < kTildeIndexSize; ++i)
        rgQuick[i] = MakeQuickKey(kTildeIndex[i]);
    return rgQuick;
}

// By introducer (0 SS3, 1 CSI) and final byte less 0x40; by "CSI n ~" number.
constexpr QuickFinalTable kQuickFinals[2] = {BuildQuickFinals(false), BuildQuickFinals(true)};

// The same for a final with no numbers, but for "CSI P": alone it is the
// Linux console's Pause, st's Delete, or F1 where kitty's flags are in
// force, which the general path tells apart.
constexpr QuickFinalTable BuildQuickBareCsiFinals()
{
    QuickFinalTable rgQuick = BuildQuickFinals(true);
    rgQuick['P' - 0x40] = QuickKey{};
    return rgQuick;
}
constexpr QuickFinalTable kQuickBareFinals[2] = {kQuickFinals[0], BuildQuickBareCsiFinals()};
constexpr std::array<QuickKey, kTildeIndexSize> kQuickTildes = BuildQuickTildes();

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

// ReadSgrNumber for bytes that hold the longest report: a pointer past the
// digits, or nullptr when there is none. A number of one to kMaxDigits digits
// is a fixed run of tests, no count kept.
template <size_t kMaxDigits> const uint8_t *ReadFarSgrNumber(const uint8_t *p, uint32_t *puValue)
{
    uint32_t uValue = static_cast<uint32_t>(p[0]) - '0';
    if (uValue > 9)
        return nullptr;
    for (size_t n = 1; n < kMaxDigits; ++n) {
        const uint32_t uDigit = static_cast<uint32_t>(p[n]) - '0';
        if (uDigit > 9) {
            *puValue = uValue;
            return p + n;
        }
        uValue = uValue * 10 + uDigit;
    }
    *puValue = uValue;
    return p + kMaxDigits;
}

bool IsSgrMouseInRange(uint32_t uCode, uint32_t uColumn, uint32_t uRow)
{
    return uCode <= kMaxButtonCode && uColumn - 1 < kMaxCoordinate && uRow - 1 < kMaxCoordinate;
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
    if (!IsSgrMouseInRange(uCode, uColumn, uRow))
        return 0;
    *pReport = {uCode, uColumn - 1, uRow - 1, pb[i] == 'm'};
    return i + 1;
}

// ReadSgrMouse for bytes that hold the longest report.
size_t ReadFarSgrMouse(const uint8_t *pb, MouseReport *pReport)
{
    uint32_t uCode, uColumn, uRow;
    const uint8_t *p = ReadFarSgrNumber<3>(pb + 3, &uCode);
    if (p == nullptr || *p != ';')
        return 0;
    p = ReadFarSgrNumber<5>(p + 1, &uColumn);
    if (p == nullptr || *p != ';')
        return 0;
    p = ReadFarSgrNumber<5>(p + 1, &uRow);
    if (p == nullptr || (*p | 0x20) != 'm' || !IsSgrMouseInRange(uCode, uColumn, uRow))
        return 0;
    *pReport = {uCode, uColumn - 1, uRow - 1, *p == 'm'};
    return static_cast<size_t>(p + 1 - pb);
}

// A key of the final-byte or tilde tables with the modifiers of an xterm
// modifier parameter: WriteKeyStroke, with fixed copies of the plain records
// and of the modifier records around them.
QuickTaken EmitQuickKey(const QuickKey &quick, uint32_t uModParam, size_t cb, INPUT_RECORD *pirOut)
{
    const KeyInfo &key = quick.key;
    if (key.wVk == 0)
        return kNotQuick;
    // Ctrl changes the character of a key that has one (TableKeyCharacter):
    // the general path's.
    if (key.wch != 0 && (ModifiersFromParam(uModParam) & LEFT_CTRL_PRESSED))
        return kNotQuick;
    // No modifier, or Shift, Alt or Ctrl and no lock, on a key with none of
    // its own.
    const uint32_t uBits = uModParam - 1;
    if (uBits < 8 && (key.dwState & (kModifierBits | kLockBits)) == 0) {
        if (uBits == 0) {
            std::memcpy(pirOut, quick.rgirPlain, sizeof(quick.rgirPlain));
            return {cb, 2};
        }
        const ModifierWrap &wrap = kModifierWraps[uBits];
        const DWORD dwMods = kShiftAltCtrlStates[uBits];
        std::memcpy(pirOut, wrap.rgirDown, sizeof(wrap.rgirDown));
        INPUT_RECORD *const pirKey = pirOut + wrap.cMods;
        std::memcpy(pirKey, quick.rgirPlain, sizeof(quick.rgirPlain));
        pirKey[0].Event.KeyEvent.dwControlKeyState |= dwMods;
        pirKey[1].Event.KeyEvent.dwControlKeyState |= dwMods;
        std::memcpy(pirKey + 2, wrap.rgirUp, sizeof(wrap.rgirUp));
        return {cb, 2 + 2 * wrap.cMods};
    }
    const DWORD dwState = key.dwState | ModifiersFromParam(uModParam);
    if ((dwState & (kModifierBits | kLockBits)) == 0) {
        std::memcpy(pirOut, quick.rgirPlain, sizeof(quick.rgirPlain));
        return {cb, 2};
    }
    return {cb, WriteKeyStroke({key.wVk, key.wScan, key.wch, dwState}, pirOut)};
}

QuickTaken ParseQuickSgrMouse(InputParserState *pState, const uint8_t *pb, size_t cb, uint32_t msNow,
                              INPUT_RECORD *pirOut)
{
    // Every SGR report with numbers of plain length is read here; the rest
    // (zero-padded numbers, other shapes) is the general path's.
    MouseReport report;
    const size_t cbSgr =
        cb >= kLongestQuickSgr ? ReadFarSgrMouse(pb, &report) : ReadSgrMouse<true>(pb, cb, &report);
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
template <bool kNearEnd>
QuickTaken ParseQuickNumbered(bool fCsi, const uint8_t *pb, size_t cb, INPUT_RECORD *pirOut)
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
        if (i == iStart || i - iStart > kMaxQuickDigits || (kNearEnd && i == cb) ||
            cParams == kMaxQuickParams)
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
        return EmitQuickKey(kQuickTildes[uCode], cParams == 2 ? rgParam[1] : 1, cbSequence, pirOut);
    }
    // The finals of the general path's own and focus reports have no key here.
    const QuickKey &quick = kQuickFinals[fCsi][bFinal - 0x40u];
    switch (cParams) {
    case 1:
        return EmitQuickKey(quick, rgParam[0], cbSequence, pirOut);
    case 2:
        return rgParam[0] == 1 ? EmitQuickKey(quick, rgParam[1], cbSequence, pirOut) : kNotQuick;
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
    const bool fKeyEvents = (pState->uKeyboardFlags & kKeyboardEventTypes) != 0;
    if (IsFinalByte(b2)) {
        // "CSI X" and "SS3 X": a key named by its final byte alone, or a
        // focus report. Keys that are true key events are the general
        // path's.
        const QuickKey &quick = kQuickBareFinals[fCsi][b2 - 0x40u];
        const bool fKey = quick.key.wVk != 0;
        if (quick.cPlain != 0 && !(fKey && fKeyEvents)) {
            std::memcpy(pirOut, quick.rgirPlain, sizeof(quick.rgirPlain));
            return {3, quick.cPlain};
        }
        // A key with a modifier of its own (rxvt's Shift and Ctrl arrows).
        if (!fKey || fKeyEvents)
            return kNotQuick;
        return EmitQuickKey(quick, 1, 3, pirOut);
    }
    if (fCsi && b2 == '<')
        return ParseQuickSgrMouse(pState, pb, cb, msNow, pirOut);
    if (fKeyEvents)
        return kNotQuick;
    return cb >= kLongestQuickNumbered ? ParseQuickNumbered<false>(fCsi, pb, cb, pirOut)
                                       : ParseQuickNumbered<true>(fCsi, pb, cb, pirOut);
}
