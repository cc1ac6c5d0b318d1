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

// The most bytes one call skips of a sequence being thrown away (every other
// input is a few bytes): ParseResult counts bytes in 32 bits.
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

ParseResult EmitStroke(const KeyStroke &stroke, size_t cb, ParseStatus status, INPUT_RECORD *pirOut)
{
    return MakeResult(status, cb, WriteKeyStroke(stroke, pirOut));
}

ParseResult EmitKey(const KeyInfo &key, DWORD dwExtraState, size_t cb, INPUT_RECORD *pirOut)
{
    KeyStroke stroke = StrokeFromKey(key);
    stroke.dwState |= dwExtraState;
    return EmitStroke(stroke, cb, ParseStatus::kComplete, pirOut);
}

ParseResult EmitUnknown(size_t cb, INPUT_RECORD *pirOut)
{
    return EmitStroke(StrokeFromKey(kKeyUnknown), cb, ParseStatus::kInvalid, pirOut);
}

// A character from UTF-8 text: its US key if it has one, else no key code.
KeyStroke TextStroke(uint32_t cp, DWORD dwExtraState)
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
    if (utf8.status == ParseStatus::kNeedMore)
        return NeedMore();
    const uint32_t cp = utf8.status == ParseStatus::kInvalid ? kReplacementChar : utf8.cp;
    return EmitStroke(TextStroke(cp, 0), utf8.cb, utf8.status, pirOut);
}

// The rest of a sequence too long to hold; nothing to report for it. False
// when the discard ended just before the first byte, which then belongs to
// the next input.
bool ContinueDiscarding(InputParserState *pState, const uint8_t *pbInput, size_t cbInput, bool fNoMoreBytes,
                        ParseResult *pResult)
{
    // A result counts bytes in 32 bits, so a longer run goes a part at a
    // time; a part ends where more bytes follow.
    const bool fPart = cbInput > kMaxDiscardPart;
    const DiscardResult discard = SkipDiscardedBytes(pbInput, fPart ? kMaxDiscardPart : cbInput,
                                                     pState->fDiscardingString, fNoMoreBytes && !fPart);
    if (discard.fNeedMore) {
        *pResult = NeedMore();
        return true;
    }
    // A discard that runs to the end of the bytes with none following
    // within the wait has ended: whatever comes after the pause is input.
    if (discard.fDone || (fNoMoreBytes && !fPart))
        pState->fDiscarding = false;
    if (discard.cbSkipped == 0)
        return false;
    *pResult = MakeResult(ParseStatus::kComplete, discard.cbSkipped, 0);
    return true;
}

// pbReply: the reply's cbReply bytes, from its ESC on.
void NoteReply(InputParserState *pState, const TerminalReply &reply, const uint8_t *pbReply, size_t cbReply)
{
    TerminalReplies &replies = pState->replies;
    switch (reply.kind) {
    case ReplyKind::kDeviceAttributes:
        replies.fDeviceAttributes = true;
        replies.cbDeviceAttributes =
            static_cast<uint8_t>(cbReply < kMaxDeviceAttributesBytes ? cbReply : kMaxDeviceAttributesBytes);
        memcpy(replies.abDeviceAttributes, pbReply, replies.cbDeviceAttributes);
        break;
    case ReplyKind::kKeyboardFlags:
        replies.fKeyboardFlags = true;
        replies.uKeyboardFlags = reply.uValue;
        // The keys after this reply come as these flags say.
        pState->uKeyboardFlags = reply.uValue;
        break;
    case ReplyKind::kModeReport:
        if (reply.uValue == kWin32InputMode) {
            replies.fWin32InputMode = true;
            replies.uWin32InputMode = reply.uState;
        }
        break;
    }
}

ParseResult EmitSequence(InputParserState *pState, const DecodedSequence &decoded, const uint8_t *pbSequence,
                         uint32_t msNow, INPUT_RECORD *pirOut)
{
    switch (decoded.kind) {
    case SequenceKind::kKey:
        return EmitStroke(decoded.stroke, decoded.cb, ParseStatus::kComplete, pirOut);
    case SequenceKind::kKeyEvent:
        return MakeResult(ParseStatus::kComplete, decoded.cb, WriteKeyEvent(decoded.keyEvent, pirOut));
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
    case SequenceKind::kReply:
        NoteReply(pState, decoded.reply, pbSequence, decoded.cb);
        return MakeResult(ParseStatus::kComplete, decoded.cb, 0);
    case SequenceKind::kPasteMarker:
        pState->fPasteOpen = decoded.fPasteStart;
        return MakeResult(ParseStatus::kComplete, decoded.cb, 0);
    case SequenceKind::kUnknown:
        return EmitUnknown(decoded.cb, pirOut);
    case SequenceKind::kNeedMore:
        break;
    }
    return NeedMore();
}

// Flattened: framing, decoding and writing the records of one sequence are
// one function, with none of the calls between the files that hold them.
[[gnu::flatten, gnu::noinline]] ParseResult ParseSequence(InputParserState *pState, const uint8_t *pbInput,
                                                          size_t cbInput, bool fNoMoreBytes, uint32_t msNow,
                                                          INPUT_RECORD *pirOut)
{
    SequenceFrame frame;
    switch (FrameSequence(pbInput, cbInput, fNoMoreBytes, &frame)) {
    case ParseStatus::kNeedMore:
        return NeedMore();
    case ParseStatus::kInvalid:
        if (frame.fTooLong) {
            pState->fDiscarding = true;
            pState->fDiscardingString = IsStringIntroducer(frame.bIntroducer);
            // A long string is a long reply; a long control sequence is garbage.
            if (pState->fDiscardingString)
                return MakeResult(ParseStatus::kComplete, frame.cbSequence, 0);
        }
        // "ESC [" with nothing that can follow it is Alt+[, not a sequence.
        if (frame.cbSequence == 2)
            return EmitKey(kAsciiKeys[pbInput[1]], LEFT_ALT_PRESSED, 2, pirOut);
        return EmitUnknown(frame.cbSequence, pirOut);
    case ParseStatus::kComplete:
        break;
    }
    const DecodedSequence decoded = DecodeSequence(frame, pbInput, cbInput, fNoMoreBytes,
                                                   pState->uKeyboardFlags, pState->fLinuxConsoleKeys);
    return EmitSequence(pState, decoded, pbInput, msNow, pirOut);
}

// ESC ESC: Alt+Esc, or an ESC before a key sequence (rxvt's Alt+arrow).
ParseResult ParseDoubleEscape(const InputParserState *pState, const uint8_t *pbInput, size_t cbInput,
                              bool fNoMoreBytes, INPUT_RECORD *pirOut)
{
    if (cbInput == 2 && !fNoMoreBytes)
        return NeedMore();
    if (cbInput > 2 && IsSequenceIntroducer(pbInput[2])) {
        SequenceFrame frame;
        const ParseStatus framed = FrameSequence(pbInput + 1, cbInput - 1, fNoMoreBytes, &frame);
        if (framed == ParseStatus::kNeedMore)
            return NeedMore();
        if (framed == ParseStatus::kComplete) {
            DecodedSequence decoded = DecodeSequence(frame, pbInput + 1, cbInput - 1, fNoMoreBytes,
                                                     pState->uKeyboardFlags, pState->fLinuxConsoleKeys);
            if (decoded.kind == SequenceKind::kNeedMore)
                return NeedMore();
            if (decoded.kind == SequenceKind::kKey) {
                decoded.stroke.dwState |= LEFT_ALT_PRESSED;
                return EmitStroke(decoded.stroke, decoded.cb + 1, ParseStatus::kComplete, pirOut);
            }
        }
        // Esc typed just before some other input; that input is read next.
        return EmitKey(kKeyEscape, 0, 1, pirOut);
    }
    return EmitKey(kKeyEscape, LEFT_ALT_PRESSED, 2, pirOut);
}

ParseResult ParseEscape(InputParserState *pState, const uint8_t *pbInput, size_t cbInput, bool fNoMoreBytes,
                        uint32_t msNow, INPUT_RECORD *pirOut)
{
    // A lone ESC is the Escape key only once no byte follows within the wait.
    if (cbInput == 1)
        return fNoMoreBytes ? EmitKey(kKeyEscape, 0, 1, pirOut) : NeedMore();
    const uint8_t bNext = pbInput[1];
    if (IsSequenceIntroducer(bNext))
        return ParseSequence(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
    if (bNext == kEsc)
        return ParseDoubleEscape(pState, pbInput, cbInput, fNoMoreBytes, pirOut);
    if (bNext < 0x80)
        return EmitKey(kAsciiKeys[bNext], LEFT_ALT_PRESSED, 2, pirOut);

    const Utf8Result utf8 = DecodeUtf8(pbInput + 1, cbInput - 1, fNoMoreBytes);
    switch (utf8.status) {
    case ParseStatus::kNeedMore:
        return NeedMore();
    case ParseStatus::kInvalid:
        return EmitKey(kKeyEscape, 0, 1, pirOut); // the bad bytes come next
    case ParseStatus::kComplete:
        break;
    }
    return EmitStroke(TextStroke(utf8.cp, LEFT_ALT_PRESSED), 1 + utf8.cb, ParseStatus::kComplete, pirOut);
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

bool IsPasteOpen(const InputParserState &state)
{
    return state.fPasteOpen;
}

void EndInputAfterPause(InputParserState *pState)
{
    pState->fDiscarding = false;
}

InputWait PendingInputWait(const InputParserState &state, const uint8_t *pb, size_t cb)
{
    if (cb == 0)
        return state.fDiscarding ? InputWait::kSequence : InputWait::kNone;
    // ParseEscape and ParseDoubleEscape wait on these alone.
    const bool fEscapesOnly = cb <= 2 && pb[0] == kEsc && pb[cb - 1] == kEsc;
    return fEscapesOnly ? InputWait::kEscape : InputWait::kSequence;
}

bool TakeTerminalReplies(InputParserState *pState, TerminalReplies *pReplies)
{
    if (!pState->replies.fDeviceAttributes)
        return false;
    *pReplies = pState->replies;
    pState->replies = TerminalReplies{};
    return true;
}

void ForgetTerminalReplies(InputParserState *pState)
{
    pState->replies = TerminalReplies{};
}

void ResetKeyboardFlags(InputParserState *pState)
{
    pState->uKeyboardFlags = 0;
}

void SetLinuxConsoleKeys(InputParserState *pState, bool fLinuxConsole)
{
    pState->fLinuxConsoleKeys = fLinuxConsole;
}

// Out of line: inlined into the loop over a buffer, it leaves the loop's
// text path short of registers (about 2% more instructions on the text and
// sequence streams of the benchmark).
[[gnu::noinline]] ParseResult ParseInputBytes(InputParserState *pState, const uint8_t *pbInput,
                                              size_t cbInput, bool fNoMoreBytes, uint32_t msNow,
                                              INPUT_RECORD *pirOut)
{
    if (cbInput == 0)
        return NeedMore();
    ParseResult discarded;
    if (pState->fDiscarding && ContinueDiscarding(pState, pbInput, cbInput, fNoMoreBytes, &discarded))
        return discarded;
    const uint8_t b = pbInput[0];
    if (b < 0x80) {
        if (b != kEsc)
            return MakeResult(ParseStatus::kComplete, 1, WriteAsciiKey(b, pirOut));
        return ParseEscape(pState, pbInput, cbInput, fNoMoreBytes, msNow, pirOut);
    }
    return ParseUtf8(pbInput, cbInput, fNoMoreBytes, pirOut);
}
