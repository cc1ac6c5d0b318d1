#include "console/parser/sequence_framing.h"

namespace {

// Ends a frame that ran out of bytes before its final byte.
ParseStatus EndUnfinished(size_t cb, bool fNoMoreBytes, SequenceFrame *pFrame)
{
    if (cb >= kMaxSequenceBytes) {
        pFrame->cbSequence = kMaxSequenceBytes;
        pFrame->fTooLong = true;
        return ParseStatus::kInvalid;
    }
    if (!fNoMoreBytes)
        return ParseStatus::kNeedMore;
    pFrame->cbSequence = cb;
    return ParseStatus::kInvalid;
}

ParseStatus FrameString(const uint8_t *pb, size_t cb, bool fNoMoreBytes, SequenceFrame *pFrame)
{
    const size_t cbLimit = cb < kMaxSequenceBytes ? cb : kMaxSequenceBytes;
    for (size_t i = 2; i < cbLimit; ++i) {
        const uint8_t b = pb[i];
        if (b >= 0x20)
            continue; // text, UTF-8 included
        pFrame->cbParams = i - 2;
        if (b == kBel) {
            pFrame->bFinal = kBel;
            pFrame->cbSequence = i + 1;
            return ParseStatus::kComplete;
        }
        if (b == kEsc && i + 1 < cb && pb[i + 1] == '\\') {
            pFrame->bFinal = '\\';
            pFrame->cbSequence = i + 2;
            return ParseStatus::kComplete;
        }
        if (b == kEsc && i + 1 == cb && !fNoMoreBytes)
            return ParseStatus::kNeedMore;
        pFrame->cbSequence = i;
        return ParseStatus::kInvalid;
    }
    pFrame->cbParams = cbLimit - 2;
    return EndUnfinished(cb, fNoMoreBytes, pFrame);
}

ParseStatus FrameControl(const uint8_t *pb, size_t cb, bool fNoMoreBytes, SequenceFrame *pFrame)
{
    const bool fCsi = IsCsiIntroducer(pFrame->bIntroducer);
    const size_t cbLimit = cb < kMaxSequenceBytes ? cb : kMaxSequenceBytes;
    size_t i = 2;
    if (fCsi && i < cbLimit && pb[i] == kLinuxPrefix) {
        // The Linux console's "CSI [ A": a second '[' and one letter.
        pFrame->bPrefix = kLinuxPrefix;
        if (i + 1 >= cbLimit)
            return EndUnfinished(cb, fNoMoreBytes, pFrame);
        if (!IsFinalByte(pb[i + 1])) {
            pFrame->cbSequence = i + 1;
            return ParseStatus::kInvalid;
        }
        pFrame->bFinal = pb[i + 1];
        pFrame->pbParams = pb + i + 1;
        pFrame->fParamsValid = true;
        pFrame->cbSequence = i + 2;
        return ParseStatus::kComplete;
    }
    if (fCsi && i < cbLimit && IsPrivateMarker(pb[i]))
        pFrame->bPrefix = pb[i++];
    pFrame->pbParams = pb + i;
    i += ReadCsiParams(pb + i, cbLimit - i, &pFrame->params, &pFrame->fParamsValid);
    pFrame->cbParams = static_cast<size_t>(pb + i - pFrame->pbParams);
    const bool fOneNumber = pFrame->fParamsValid && pFrame->params.cParams == 1 &&
                            pFrame->params.rgcFields[0] == 1 && !pFrame->params.rgfEmpty[0];
    // rxvt ends Shift+key with '$' ("CSI 3 $"), a byte that is otherwise an
    // intermediate. Replies that use '$' ("CSI ? 1;2 $ y") have a marker or
    // more than one number, so a lone number before '$' is rxvt's.
    if (fCsi && i < cbLimit && pb[i] == '$' && pFrame->bPrefix == 0 && fOneNumber) {
        pFrame->bFinal = '$';
        pFrame->cbSequence = i + 1;
        return ParseStatus::kComplete;
    }
    while (i < cbLimit && (IsIntermediateByte(pb[i]) || IsParameterByte(pb[i]))) {
        if (IsParameterByte(pb[i])) {
            pFrame->fMalformed = true;
        } else {
            pFrame->bIntermediate = pFrame->bIntermediate == 0 ? pb[i] : kManyIntermediates;
        }
        ++i;
    }
    if (i == cbLimit)
        return EndUnfinished(cb, fNoMoreBytes, pFrame);
    if (!IsFinalByte(pb[i])) {
        pFrame->cbSequence = i;
        return ParseStatus::kInvalid;
    }
    pFrame->bFinal = pb[i];
    pFrame->cbSequence = i + 1;
    return ParseStatus::kComplete;
}

} // namespace

ParseStatus FrameSequence(const uint8_t *pb, size_t cb, bool fNoMoreBytes, SequenceFrame *pFrame)
{
    // Field by field: the parameter arrays are written as they are read.
    pFrame->bIntroducer = pb[1];
    pFrame->bPrefix = 0;
    pFrame->bIntermediate = 0;
    pFrame->bFinal = 0;
    pFrame->fMalformed = false;
    pFrame->fParamsValid = false;
    pFrame->pbParams = pb + 2;
    pFrame->cbParams = 0;
    pFrame->cbSequence = 0;
    pFrame->fTooLong = false;
    pFrame->params.cParams = 0;
    const ParseStatus status = IsStringIntroducer(pb[1]) ? FrameString(pb, cb, fNoMoreBytes, pFrame)
                                                         : FrameControl(pb, cb, fNoMoreBytes, pFrame);
    // Stored whole: read back as one word, bytes stored one by one would
    // stall the load.
    pFrame->uId = SequenceId(pFrame->bIntroducer, pFrame->bPrefix, pFrame->bIntermediate, pFrame->bFinal);
    return status;
}

DiscardResult SkipDiscardedBytes(const uint8_t *pb, size_t cb, bool fString, bool fNoMoreBytes)
{
    for (size_t i = 0; i < cb; ++i) {
        const uint8_t b = pb[i];
        if (fString) {
            if (b >= 0x20)
                continue;
            if (b == kBel)
                return {i + 1, true, false};
            if (b == kEsc && i + 1 < cb && pb[i + 1] == '\\')
                return {i + 2, true, false};
            if (b == kEsc && i + 1 == cb && i == 0 && !fNoMoreBytes)
                return {0, false, true};
            // An ESC at the end after some body: take the body, decide the ESC next time.
            if (b == kEsc && i + 1 == cb && !fNoMoreBytes)
                return {i, false, false};
            return {i, true, false};
        }
        if (IsParameterByte(b) || IsIntermediateByte(b))
            continue;
        if (IsFinalByte(b))
            return {i + 1, true, false};
        return {i, true, false};
    }
    return {cb, false, false};
}
