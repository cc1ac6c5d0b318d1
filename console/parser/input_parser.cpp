#include "console/parser/input_parser.h"

#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"
#include "console/parser/mouse_decoder.h"
#include "console/parser/sequence_decoder.h"
#include "console/parser/sequence_framing.h"
#include "console/parser/sequence_keys.h"
#include "console/parser/utf8_decoder.h"

#include <cstddef>
#include <cstring>

namespace {

// The most bytes one call skips of a sequence being thrown away; every other
// input is a few bytes.
constexpr size_t kMaxDiscardPart = size_t{1} << 30;

ParseResult MakeResult(ParseStatus status, size_t cbConsumed, size_t cRecords)
{
    // The status and the byte count share one register on the way out. Put
    // together field by field, GCC may merge them in a stack slot and read
    // them back as one word, a load the two narrower stores cannot forward to.
    const uint64_t uLow = static_cast<uint32_t>(status) | static_cast<uint64_t>(cbConsumed) << 32;
    ParseResult result;
    static_assert(offsetof(ParseResult, cbConsumed) == 4 && sizeof(ParseResult) == 12, "two words");
    std::memcpy(&result, &uLow, sizeof(uLow));
    result.cRecords = static_cast<uint32_t>(cRecords);
    return result;
}

ParseResult NeedMore()
{
    return MakeResult(ParseStatus::kNeedMore, 0, 0);
}

ParseResult ReportStroke(const KeyStroke &stroke, size_t cb, ParseStatus status, INPUT_RECORD *pirOut)
{
    return MakeResult(status, cb, WriteKeyStroke(stroke, pirOut));
}

ParseResult ReportKey(const KeyInfo &key, DWORD dwExtraState, size_t cb, INPUT_RECORD *pirOut)
{
    KeyStroke stroke = StrokeFromKey(key);
    stroke.dwState |= dwExtraState;
    return ReportStroke(stroke, cb, ParseStatus::kComplete, pirOut);
}

ParseResult ReportUnknown(size_t cb, INPUT_RECORD *pirOut)
{
    return ReportStroke(StrokeFromKey(kKeyUnknown), cb, ParseStatus::kInvalid, pirOut);
}

// A character from UTF-8 text: its US key if it has one, else no key code.
KeyStroke StrokeFromCodePoint(uint32_t cp, DWORD dwExtraState)
{
    if (cp < 0x80) {
        KeyStroke stroke = StrokeFromKey(kAsciiKeys[cp]);
        stroke.dwState |= dwExtraState;
        return stroke;
    }
    return {0, 0, cp, dwExtraState};
}

ParseResult ParseUtf8(const uint8_t *pbInput, size_t cbInput, bool fNoMoreBytes, INPUT_RECORD *pirOut)
{
    const Utf8Result utf8 = DecodeUtf8(pbInput, cbInput, fNoMoreBytes);
    switch (utf8.status) {
    case Utf8Status::kNeedMore:
        return NeedMore();
    case Utf8Status::kInvalid:
        return ReportStroke(StrokeFromCodePoint(kReplacementChar, 0), utf8.cb, ParseStatus::kInvalid, pirOut);
    case Utf8Status::kValid:
        break;
    }
    return ReportStroke(StrokeFromCodePoint(utf8.cp, 0), utf8.cb, ParseStatus::kComplete, pirOut);
}

// The rest of a sequence too long to hold; nothing to report for it.
ParseResult ContinueDiscarding(InputParserState *pState, const uint8_t *pbInput, size_t cbInput,
                               bool fNoMoreBytes, bool *pfHandled)
{
    // A result counts bytes in 32 bits, so a longer run goes a part at a
    // time; a part ends where more bytes follow.
    const bool fPart = cbInput > kMaxDiscardPart;
    const DiscardResult discard = SkipDiscardedBytes(pbInput, fPart ? kMaxDiscardPart : cbInput,
                                                     pState->fDiscardingString, fNoMoreBytes && !fPart);
    *pfHandled = true;
    if (discard.fNeedMore)
        return NeedMore();
    // A discard that runs to the end of the bytes with none following
    // within the wait has ended: whatever comes after the pause is input.
    if (discard.fDone || (fNoMoreBytes && !fPart))
        pState->fDiscarding = false;
    if (discard.cbSkipped == 0) {
        *pfHandled = false;
        return NeedMore();
    }
    return MakeResult(ParseStatus::kComplete, discard.cbSkipped, 0);
}

ParseResult ReportSequence(InputParserState *pState, const DecodedSequence &decoded, uint32_t msNow,
                           INPUT_RECORD *pirOut)
{
    switch (decoded.kind) {
    case SequenceKind::kKey:
        return ReportStroke(decoded.stroke, decoded.cb, ParseStatus::kComplete, pirOut);
    case SequenceKind::kMouse: {
        const bool fRecord = ApplyMouseReport(pState, decoded.mouse, decoded.fSgrMouse, msNow, pirOut);
        return MakeResult(ParseStatus::kComplete, decoded.cb, fRecord ? 1u : 0u);
    }
    case SequenceKind::kFocus:
        pirOut->EventType = FOCUS_EVENT;
        pirOut->Event.FocusEvent.bSetFocus = decoded.fFocusIn ? TRUE : FALSE;
        return MakeResult(ParseStatus::kComplete, decoded.cb, 1);
    case SequenceKind::kNoRecords:
        return MakeResult(ParseStatus::kComplete, decoded.cb, 0);
    case SequenceKind::kUnknown:
        return ReportUnknown(decoded.cb, pirOut);
    case SequenceKind::kNeedMore:
        break;
    }
    return NeedMore();
}

enum class FrameOutcome { kWhole, kNeedMore, kBareIntroducer, kCut, kTooLong };

// Frames the sequence at pbInput (ESC and an introducer).
FrameOutcome FrameInput(const uint8_t *pbInput, size_t cbInput, bool fNoMoreBytes, SequenceFrame *pFrame)
{
    switch (FrameSequence(pbInput, cbInput, fNoMoreBytes, pFrame)) {
    case FrameStatus::kNeedMore:
        return FrameOutcome::kNeedMore;
    case FrameStatus::kTooLong:
        return FrameOutcome::kTooLong;
    case FrameStatus::kCut:
        // "ESC [" with nothing that can follow it is Alt+[, not a sequence.
        return pFrame->cbSequence == 2 ? FrameOutcome::kBareIntroducer : FrameOutcome::kCut;
    case FrameStatus::kComplete:
        break;
    }
    return FrameOutcome::kWhole;
}

// Flattened: framing, decoding and writing the records of one sequence are
// one function, with none of the calls between the files that hold them.
[[gnu::flatten, gnu::noinline]] ParseResult ParseSequence(InputParserState *pState, const uint8_t *pbInput,
                                                          size_t cbInput, bool fNoMoreBytes, uint32_t msNow,
                                                          INPUT_RECORD *pirOut)
{
    SequenceFrame frame;
    switch (FrameInput(pbInput, cbInput, fNoMoreBytes, &frame)) {
    case FrameOutcome::kNeedMore:
        return NeedMore();
    case FrameOutcome::kBareIntroducer:
        return ReportKey(kAsciiKeys[pbInput[1]], LEFT_ALT_PRESSED, 2, pirOut);
    case FrameOutcome::kCut:
        return ReportUnknown(frame.cbSequence, pirOut);
    case FrameOutcome::kTooLong:
        pState->fDiscarding = true;
        pState->fDiscardingString = IsStringIntroducer(frame.bIntroducer);
        // A long string is a long reply; a long control sequence is garbage.
        if (pState->fDiscardingString)
            return MakeResult(ParseStatus::kComplete, frame.cbSequence, 0);
        return ReportUnknown(frame.cbSequence, pirOut);
    case FrameOutcome::kWhole:
        break;
    }
    const DecodedSequence decoded = DecodeSequence(frame, pbInput, cbInput, fNoMoreBytes);
    return ReportSequence(pState, decoded, msNow, pirOut);
}

// The shapes nearly every key and mouse report take: "SS3 X", "CSI X",
// "CSI 1;P X", "CSI n[;P] ~" and "CSI < b;x;y M|m", with plain numbers.
// They are framed, read and answered in one pass over the bytes. Whatever
// else comes, and any of these that would not make a plain key or a mouse
// record, is left to the general path, which has the last word on every
// case.
constexpr size_t kMaxQuickParams = 3;
// Seven digits stay below kMaxCsiValue, so no number needs saturating.
constexpr size_t kMaxQuickDigits = 7;

// What the quick path took, in two registers: a ParseResult built here and
// copied out would be read back whole from narrower stores, which stalls.
struct QuickTaken {
    size_t cb; // 0: not a shape this path reads
    size_t cRecords;
};

constexpr QuickTaken kNotQuick = {0, 0};

constexpr bool IsQuickFinal(uint8_t b)
{
    return b >= 0x40 && b <= 0x7E;
}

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
    if (uCode > 255 || uColumn - 1 > 65534 || uRow - 1 > 65534)
        return 0;
    *pReport = {uCode, uColumn - 1, uRow - 1, pb[i] == 'm'};
    return i + 1;
}

QuickTaken ReportQuickKey(const KeyInfo &key, uint32_t uModParam, size_t cb, INPUT_RECORD *pirOut)
{
    if (key.wVk == 0)
        return kNotQuick;
    KeyStroke stroke = StrokeFromKey(key);
    stroke.dwState |= ModifiersFromParam(uModParam);
    return {cb, WriteKeyStroke(stroke, pirOut)};
}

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
    if (!IsQuickFinal(bFinal))
        return kNotQuick;
    const size_t cbSequence = i + 1;

    if (fSgrMouse) {
        if ((bFinal != 'M' && bFinal != 'm') || cParams != 3)
            return kNotQuick;
        if (rgParam[0] > 255 || rgParam[1] == 0 || rgParam[1] > 65535 || rgParam[2] == 0 ||
            rgParam[2] > 65535) {
            return kNotQuick;
        }
        const MouseReport report = {rgParam[0], rgParam[1] - 1, rgParam[2] - 1, bFinal == 'm'};
        const bool fRecord = ApplyMouseReport(pState, report, true, msNow, pirOut);
        return {cbSequence, fRecord ? 1u : 0u};
    }
    if (fCsi && bFinal == '~') {
        if (cParams == 0 || cParams > 2)
            return kNotQuick;
        const uint32_t uCode = rgParam[0];
        // Paste brackets and keys past the table go the general way.
        if (uCode >= kTildeIndexSize)
            return kNotQuick;
        return ReportQuickKey(kTildeIndex[uCode], cParams == 2 ? rgParam[1] : 1, cbSequence, pirOut);
    }
    if (fCsi && IsSpecialCsiFinal(bFinal))
        return kNotQuick;
    const KeyInfo &key = fCsi ? kCsiFinalIndex[bFinal - 0x40] : kSs3FinalIndex[bFinal - 0x40];
    switch (cParams) {
    case 0:
        return ReportQuickKey(key, 1, cbSequence, pirOut);
    case 1:
        return ReportQuickKey(key, rgParam[0], cbSequence, pirOut);
    case 2:
        return rgParam[0] == 1 ? ReportQuickKey(key, rgParam[1], cbSequence, pirOut) : kNotQuick;
    default:
        return kNotQuick;
    }
}

// Out of line, so the text path does not pay for the registers this needs.
[[gnu::noinline]] ParseResult ParseCsiOrSs3(InputParserState *pState, const uint8_t *pbInput, size_t cbInput,
                                            bool fNoMoreBytes, uint32_t msNow, INPUT_RECORD *pirOut)
{
    const QuickTaken quick = ParseQuickSequence(pState, pbInput, cbInput, msNow, pirOut);
    if (quick.cb != 0)
        return MakeResult(ParseStatus::kComplete, quick.cb, quick.cRecords);
    return ParseSequence(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
}

// ESC ESC: Alt+Esc, or an ESC before a key sequence (rxvt's Alt+arrow).
ParseResult ParseDoubleEscape(const uint8_t *pbInput, size_t cbInput, bool fNoMoreBytes, INPUT_RECORD *pirOut)
{
    if (cbInput == 2 && !fNoMoreBytes)
        return NeedMore();
    if (cbInput > 2 && IsSequenceIntroducer(pbInput[2])) {
        SequenceFrame frame;
        const FrameOutcome outcome = FrameInput(pbInput + 1, cbInput - 1, fNoMoreBytes, &frame);
        if (outcome == FrameOutcome::kNeedMore)
            return NeedMore();
        if (outcome == FrameOutcome::kWhole) {
            DecodedSequence decoded = DecodeSequence(frame, pbInput + 1, cbInput - 1, fNoMoreBytes);
            if (decoded.kind == SequenceKind::kNeedMore)
                return NeedMore();
            if (decoded.kind == SequenceKind::kKey) {
                decoded.stroke.dwState |= LEFT_ALT_PRESSED;
                return ReportStroke(decoded.stroke, decoded.cb + 1, ParseStatus::kComplete, pirOut);
            }
        }
        // Esc typed just before some other input; that input is read next.
        return ReportKey(kKeyEscape, 0, 1, pirOut);
    }
    return ReportKey(kKeyEscape, LEFT_ALT_PRESSED, 2, pirOut);
}

ParseResult ParseEscape(InputParserState *pState, const uint8_t *pbInput, size_t cbInput, bool fNoMoreBytes,
                        uint32_t msNow, INPUT_RECORD *pirOut)
{
    // A lone ESC is the Escape key only once no byte follows within the wait.
    if (cbInput == 1)
        return fNoMoreBytes ? ReportKey(kKeyEscape, 0, 1, pirOut) : NeedMore();
    const uint8_t bNext = pbInput[1];
    if (IsSequenceIntroducer(bNext))
        return ParseSequence(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
    if (bNext == kEsc)
        return ParseDoubleEscape(pbInput, cbInput, fNoMoreBytes, pirOut);
    if (bNext < 0x80)
        return ReportKey(kAsciiKeys[bNext], LEFT_ALT_PRESSED, 2, pirOut);

    const Utf8Result utf8 = DecodeUtf8(pbInput + 1, cbInput - 1, fNoMoreBytes);
    switch (utf8.status) {
    case Utf8Status::kNeedMore:
        return NeedMore();
    case Utf8Status::kInvalid:
        return ReportKey(kKeyEscape, 0, 1, pirOut); // the bad bytes come next
    case Utf8Status::kValid:
        break;
    }
    return ReportStroke(StrokeFromCodePoint(utf8.cp, LEFT_ALT_PRESSED), 1 + utf8.cb, ParseStatus::kComplete,
                        pirOut);
}

// Everything but plain 7-bit text; kept out of line so the text path stays
// a short leaf function.
[[gnu::noinline]] ParseResult ParseOtherInput(InputParserState *pState, const uint8_t *pbInput,
                                              size_t cbInput, bool fNoMoreBytes, uint32_t msNow,
                                              INPUT_RECORD *pirOut)
{
    if (cbInput == 0)
        return NeedMore();
    if (pState->fDiscarding) {
        bool fHandled = false;
        const ParseResult result = ContinueDiscarding(pState, pbInput, cbInput, fNoMoreBytes, &fHandled);
        if (fHandled)
            return result;
    }
    const uint8_t b = pbInput[0];
    if (b < 0x80) {
        if (b != kEsc)
            return MakeResult(ParseStatus::kComplete, 1, WriteAsciiKey(b, pirOut));
        return ParseEscape(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
    }
    return ParseUtf8(pbInput, cbInput, fNoMoreBytes, pirOut);
}

} // namespace

void InitInputParser(InputParserState *pState)
{
    *pState = InputParserState{};
}

bool IsInputUnfinished(const InputParserState &state)
{
    return state.fDiscarding;
}

void EndInputAfterPause(InputParserState *pState)
{
    pState->fDiscarding = false;
}

ParseResult ParseInputBytes(InputParserState *pState, const uint8_t *pbInput, size_t cbInput,
                            bool fNoMoreBytes, uint32_t msNow, INPUT_RECORD *pirOut)
{
    // Plain 7-bit text first and with nothing else in the way: it is most of
    // what a terminal sends.
    if (cbInput != 0 && !pState->fDiscarding) {
        const uint8_t b = pbInput[0];
        // Keys that fit the prebuilt records only; the rest would need a
        // stack frame here, for every byte.
        if (b < 0x80 && b != kEsc && kAsciiRecords.rgcRecords[b] != 0) {
            return MakeResult(ParseStatus::kComplete, 1, WriteAsciiKey(b, pirOut));
        }
        // Then the usual sequences, straight to their parser.
        if (b == kEsc && cbInput > 2 && (IsCsiIntroducer(pbInput[1]) || IsSs3Introducer(pbInput[1]))) {
            return ParseCsiOrSs3(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
        }
    }
    return ParseOtherInput(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
}
