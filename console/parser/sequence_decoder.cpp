#include "console/parser/sequence_decoder.h"

#include "console/parser/kitty_keys.h"
#include "console/parser/parser_state.h"
#include "console/parser/sequence_keys.h"

namespace {

constexpr uint32_t Csi(uint8_t bFinal)
{
    return SequenceId('[', 0, 0, bFinal);
}
constexpr uint32_t CsiPrivate(uint8_t bPrefix, uint8_t bFinal)
{
    return SequenceId('[', bPrefix, 0, bFinal);
}

void DecodeByteMouseReport(const SequenceFrame &frame, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                           DecodedSequence *pDecoded)
{
    const size_t cbHead = frame.cbSequence;
    size_t cbTaken = 0;
    switch (DecodeByteMouse(pb + cbHead, cb - cbHead, fNoMoreBytes, &pDecoded->mouse, &cbTaken)) {
    case ParseStatus::kComplete:
        pDecoded->kind = SequenceKind::kMouse;
        break;
    case ParseStatus::kNeedMore:
        pDecoded->kind = SequenceKind::kNeedMore;
        return;
    case ParseStatus::kInvalid:
        // A report's bytes come in one write, so "CSI M" that no report
        // follows is the Linux console's Macro key, and what came after it
        // is input of its own.
        pDecoded->kind = SequenceKind::kKey;
        pDecoded->stroke = StrokeFromKey(kKeyMacro);
        return;
    }
    pDecoded->cb = cbHead + cbTaken;
}

// Fills pDecoded, which arrives as an unknown sequence of frame's length.
void DecodeControlSequence(const SequenceFrame &frame, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                           uint32_t uKeyboardFlags, bool fLinuxConsole, DecodedSequence *pDecoded)
{
    if ((uKeyboardFlags & kKeyboardEventTypes) && IsKittyKeyReport(frame)) {
        pDecoded->kind = DecodeKittyKeyEvent(frame, &pDecoded->keyEvent);
        return;
    }
    if (frame.fMalformed || frame.bIntermediate == kManyIntermediates)
        return;

    const uint32_t id = frame.uId;
    if (id == Csi('M') && frame.cbParams == 0)
        return DecodeByteMouseReport(frame, pb, cb, fNoMoreBytes, pDecoded);
    // Primary device attributes, whatever its numbers: a terminal may list
    // more features, or give them sub-parameters, than a key would ever have.
    if (id == CsiPrivate('?', 'c')) {
        pDecoded->kind = SequenceKind::kReply;
        pDecoded->reply = {ReplyKind::kDeviceAttributes, 0, 0};
        return;
    }

    if (!frame.fParamsValid)
        return;
    const CsiParams &params = frame.params;

    KeyStroke *pStroke = &pDecoded->stroke;
    switch (id) {
    case Csi('~'):
        if (IsPasteMarker(frame)) {
            // The paste itself arrives as the keys it holds.
            pDecoded->kind = SequenceKind::kPasteMarker;
            pDecoded->fPasteStart = params.rgValue[0][0] == kBracketedPasteStart;
            return;
        }
        pDecoded->kind = DecodeTildeKey(params, pStroke);
        return;
    case Csi('$'):
        pDecoded->kind = DecodeRxvtKey(params, SHIFT_PRESSED, pStroke);
        return;
    case Csi('^'):
        pDecoded->kind = DecodeRxvtKey(params, LEFT_CTRL_PRESSED, pStroke);
        return;
    case Csi('@'):
        pDecoded->kind = DecodeRxvtKey(params, LEFT_CTRL_PRESSED | SHIFT_PRESSED, pStroke);
        return;
    case Csi('u'):
        pDecoded->kind = DecodeKittyKey(params, pStroke);
        return;
    case Csi('_'):
        pDecoded->kind = DecodeWin32InputKey(params, &pDecoded->keyEvent);
        return;
    case CsiPrivate('<', 'M'):
    case CsiPrivate('<', 'm'):
        pDecoded->fSgrMouse = true;
        if (DecodeSgrMouse(params, frame.bFinal == 'm', &pDecoded->mouse))
            pDecoded->kind = SequenceKind::kMouse;
        return;
    case Csi('M'):
        if (DecodeUrxvtMouse(params, &pDecoded->mouse))
            pDecoded->kind = SequenceKind::kMouse;
        return;
    case Csi('I'):
    case Csi('O'):
        if (params.cParams == 0) {
            pDecoded->kind = SequenceKind::kFocus;
            pDecoded->fFocusIn = frame.bFinal == 'I';
        }
        return;
    case Csi('P'):
        // "CSI P" alone is the Linux console's Pause and st's Delete (as
        // its terminfo has it); kitty, once its flags are in force, sends F1
        // so.
        if (params.cParams == 0 && uKeyboardFlags == 0) {
            pDecoded->kind = SequenceKind::kKey;
            *pStroke = StrokeFromKey(fLinuxConsole ? kKeyPause : kKeyDelete);
            return;
        }
        break;
    case Csi('R'):
        // "CSI 1;P R" is F3 with modifiers; any other row is a cursor
        // position report, which is nobody's key.
        if (params.cParams == 2 && CsiParamOr(params, 0, 1) != 1) {
            pDecoded->kind = SequenceKind::kNoRecords;
            return;
        }
        break;
    case CsiPrivate('?', 'u'): // kitty keyboard flags
        pDecoded->kind = SequenceKind::kNoRecords;
        if (params.cParams <= 1 && !HasSubParams(params, 0)) {
            pDecoded->kind = SequenceKind::kReply;
            pDecoded->reply = {ReplyKind::kKeyboardFlags, CsiParamOr(params, 0, 0), 0};
        }
        return;
    case SequenceId('[', '?', '$', 'y'): // DECRQM, private modes
        pDecoded->kind = SequenceKind::kNoRecords;
        if (params.cParams == 2 && !params.rgfEmpty[0] && !HasSubParams(params, 0) &&
            !HasSubParams(params, 1)) {
            pDecoded->kind = SequenceKind::kReply;
            pDecoded->reply = {ReplyKind::kModeReport, params.rgValue[0][0], CsiParamOr(params, 1, 0)};
        }
        return;
    case CsiPrivate('>', 'c'):         // secondary device attributes
    case CsiPrivate('?', 'n'):         // device status
    case CsiPrivate('?', 'R'):         // extended cursor position
    case SequenceId('[', 0, '$', 'y'): // DECRQM, ANSI modes
        pDecoded->kind = SequenceKind::kNoRecords;
        return;
    default:
        break;
    }

    if (frame.bPrefix == kLinuxPrefix) {
        if (frame.bFinal < 'A' || frame.bFinal > 'E')
            return;
        pDecoded->kind = DecodeFinalByteKey(kLinuxFunctionKeys[frame.bFinal - 'A'], params, pStroke);
        return;
    }
    if (frame.bPrefix != 0 || frame.bIntermediate != 0 || frame.bFinal < 0x40)
        return;
    const KeyInfo &key = IsCsiIntroducer(frame.bIntroducer) ? kCsiFinalIndex[frame.bFinal - 0x40]
                                                            : kSs3FinalIndex[frame.bFinal - 0x40];
    pDecoded->kind = DecodeFinalByteKey(key, params, pStroke);
}

} // namespace

DecodedSequence DecodeSequence(const SequenceFrame &frame, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                               uint32_t uKeyboardFlags, bool fLinuxConsole)
{
    DecodedSequence decoded;
    decoded.kind = SequenceKind::kUnknown;
    decoded.cb = frame.cbSequence;
    decoded.fSgrMouse = false;
    decoded.fFocusIn = false;
    decoded.fPasteStart = false;
    decoded.reply = {ReplyKind::kDeviceAttributes, 0, 0};
    if (IsStringIntroducer(frame.bIntroducer)) {
        decoded.kind = SequenceKind::kNoRecords;
    } else {
        DecodeControlSequence(frame, pb, cb, fNoMoreBytes, uKeyboardFlags, fLinuxConsole, &decoded);
    }
    return decoded;
}
