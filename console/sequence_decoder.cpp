/*
 * Gives a framed sequence its meaning: a key, a mouse report, a focus change, something that makes
 * no records, or unknown. DecodeSequence settles strings at once and passes the rest to
 * DecodeControlSequence, which switches on a number packed from the frame's bytes and goes on to
 * the final-byte key tables when no case returns. Each result carries the bytes to take, 0 when
 * more are needed.
 */
#include "console/sequence_decoder.h"

#include "console/sequence_keys.h"

namespace {

// One number per sequence shape: introducer, private marker, intermediate
// and final byte.
constexpr uint32_t SequenceId(uint8_t bIntroducer, uint8_t bPrefix, uint8_t bIntermediate, uint8_t bFinal) {
    // Each byte has its own eight bits, so no two shapes collide: CSI M is 0x5B00004D, CSI < M is
    // 0x5B3C004D.
    return (static_cast<uint32_t>(bIntroducer) << 24) | (static_cast<uint32_t>(bPrefix) << 16) |
           (static_cast<uint32_t>(bIntermediate) << 8) | bFinal;
}

constexpr uint32_t Csi(uint8_t bFinal) { return SequenceId('[', 0, 0, bFinal); }
constexpr uint32_t CsiPrivate(uint8_t bPrefix, uint8_t bFinal) { return SequenceId('[', bPrefix, 0, bFinal); }

constexpr uint32_t kBracketedPasteStart = 200;
constexpr uint32_t kBracketedPasteEnd = 201;

DecodedSequence Make(SequenceKind kind, size_t cb) {
    DecodedSequence decoded{};
    decoded.kind = kind;
    decoded.cb = cb;
    return decoded;
}

// The stroke is passed on only for kKey. A release still takes its bytes but makes no records, and
// any other meaning stays kUnknown.
DecodedSequence FromKeyMeaning(KeyMeaning meaning, const KeyStroke &stroke, size_t cb) {
    DecodedSequence decoded = Make(SequenceKind::kUnknown, cb);
    if (meaning == KeyMeaning::kKey) {
        decoded.kind = SequenceKind::kKey;
        decoded.stroke = stroke;
    } else if (meaning == KeyMeaning::kRelease) {
        decoded.kind = SequenceKind::kNoRecords;
    }
    return decoded;
}

// The report's data follows the final M, outside the frame, so decoding starts at pb + cbHead and
// both lengths are added: a head of 3 with 3 bytes taken gives 6.
DecodedSequence DecodeByteMouseReport(const SequenceFrame &frame, const uint8_t *pb, size_t cb, bool fNoMoreBytes) {
    const size_t cbHead = frame.cbSequence;
    DecodedSequence decoded = Make(SequenceKind::kMouse, cbHead);
    size_t cbTaken = 0;
    switch (DecodeByteMouse(pb + cbHead, cb - cbHead, fNoMoreBytes, &decoded.mouse, &cbTaken)) {
    case MouseDecode::kReport: break;
    // Takes nothing, not even the head, so the report can be decoded again from its ESC once more
    // bytes are there.
    case MouseDecode::kNeedMore: return Make(SequenceKind::kNeedMore, 0);
    case MouseDecode::kInvalid: return Make(SequenceKind::kUnknown, cbHead + cbTaken);
    }
    decoded.cb = cbHead + cbTaken;
    return decoded;
}

DecodedSequence DecodeControlSequence(const SequenceFrame &frame, const uint8_t *pb, size_t cb,
                                      bool fNoMoreBytes) {
    const size_t cbSeq = frame.cbSequence;
    // Several intermediates share one marker value, so the id below could not tell such sequences
    // apart.
    if (frame.fMalformed || frame.bIntermediate == kManyIntermediates) return Make(SequenceKind::kUnknown, cbSeq);

    const uint32_t id = SequenceId(frame.bIntroducer, frame.bPrefix, frame.bIntermediate, frame.bFinal);
    // Tested before the parameters are parsed: a bare CSI M is a byte mouse report, while one with
    // numbers goes on to the urxvt case.
    if (id == Csi('M') && frame.cbParams == 0) return DecodeByteMouseReport(frame, pb, cb, fNoMoreBytes);

    CsiParams params;
    if (!ParseCsiParams(frame.pbParams, frame.cbParams, &params)) return Make(SequenceKind::kUnknown, cbSeq);

    KeyStroke stroke{};
    DecodedSequence decoded = Make(SequenceKind::kUnknown, cbSeq);
    switch (id) {
    case Csi('~'):
        // Caught ahead of DecodeTildeKey, which would take 200 or 201 for a key number.
        if (params.cParams == 1 && (params.rgValue[0][0] == kBracketedPasteStart ||
                                    params.rgValue[0][0] == kBracketedPasteEnd)) {
            return Make(SequenceKind::kNoRecords, cbSeq);  // paste arrives as the keys it holds
        }
        return FromKeyMeaning(DecodeTildeKey(params, &stroke), stroke, cbSeq);
    // Here '$' is the final byte; in the DECRQM cases below it is the intermediate, so the ids
    // differ.
    case Csi('$'): return FromKeyMeaning(DecodeRxvtKey(params, SHIFT_PRESSED, &stroke), stroke, cbSeq);
    case Csi('^'): return FromKeyMeaning(DecodeRxvtKey(params, LEFT_CTRL_PRESSED, &stroke), stroke, cbSeq);
    case Csi('@'):
        return FromKeyMeaning(DecodeRxvtKey(params, LEFT_CTRL_PRESSED | SHIFT_PRESSED, &stroke), stroke, cbSeq);
    case Csi('u'): return FromKeyMeaning(DecodeKittyKey(params, &stroke), stroke, cbSeq);
    case CsiPrivate('<', 'M'):
    case CsiPrivate('<', 'm'):
        // Set before decoding, so a report that fails to decode still carries the flag with its
        // kUnknown.
        decoded.fSgrMouse = true;
        if (DecodeSgrMouse(params, frame.bFinal == 'm', &decoded.mouse)) decoded.kind = SequenceKind::kMouse;
        return decoded;
    case Csi('M'):
        if (DecodeUrxvtMouse(params, &decoded.mouse)) decoded.kind = SequenceKind::kMouse;
        return decoded;
    case Csi('I'):
    case Csi('O'):
        // With any parameter present, decoded stays kUnknown and no focus change is reported.
        if (params.cParams == 0) {
            decoded.kind = SequenceKind::kFocus;
            decoded.fFocusIn = frame.bFinal == 'I';
        }
        return decoded;
    case Csi('R'):
        // "CSI 1;P R" is F3 with modifiers; any other row is a cursor
        // position report, which is nobody's key.
        if (params.cParams == 2 && CsiParamOr(params, 0, 1) != 1) return Make(SequenceKind::kNoRecords, cbSeq);
        // CSI 1;5 R leaves the switch here to be looked up by its final byte, while CSI 5;10 R has
        // row 5 and has already returned.
        break;
    case CsiPrivate('?', 'c'):  // primary device attributes
    case CsiPrivate('>', 'c'):  // secondary device attributes
    case CsiPrivate('?', 'n'):  // device status
    case CsiPrivate('?', 'u'):  // kitty keyboard flags
    case CsiPrivate('?', 'R'):  // extended cursor position
    case SequenceId('[', '?', '$', 'y'):  // DECRQM, private modes
    case SequenceId('[', 0, '$', 'y'):    // DECRQM, ANSI modes
        return Make(SequenceKind::kNoRecords, cbSeq);
    default: break;
    }

    if (frame.bPrefix == kLinuxPrefix) {
        // Keeps the table index within 0 ('A') to 4 ('E').
        if (frame.bFinal < 'A' || frame.bFinal > 'E') return decoded;
        return FromKeyMeaning(DecodeFinalByteKey(kLinuxFunctionKeys[frame.bFinal - 'A'], params, &stroke), stroke,
                              cbSeq);
    }
    // A final byte below 0x40 would make the index negative, and a prefix or intermediate the
    // switch did not match must not pass for the plain key.
    if (frame.bPrefix != 0 || frame.bIntermediate != 0 || frame.bFinal < 0x40) return decoded;
    const KeyInfo &key = IsCsiIntroducer(frame.bIntroducer) ? kCsiFinalIndex[frame.bFinal - 0x40]
                                                            : kSs3FinalIndex[frame.bFinal - 0x40];
    return FromKeyMeaning(DecodeFinalByteKey(key, params, &stroke), stroke, cbSeq);
}

}  // namespace

DecodedSequence DecodeSequence(const SequenceFrame &frame, const uint8_t *pb, size_t cb, bool fNoMoreBytes) {
    // Tested first, since a string's body is no parameter list and its final byte must not be
    // looked up as a key.
    if (IsStringIntroducer(frame.bIntroducer)) return Make(SequenceKind::kNoRecords, frame.cbSequence);
    return DecodeControlSequence(frame, pb, cb, fNoMoreBytes);
}
