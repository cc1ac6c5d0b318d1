#include "bench/stream_parts.h"

#include <cstdint>

#include "bench/reader_feed.h"
#include "console/parser/sequence_framing.h"

const char *const kInputShapeNames[kShapeCount] = {"text",        "utf8", "sgr_mouse", "csi_final",
                                                   "csi_numbers", "ss3",  "other"};

namespace {

InputShape ShapeOf(const uint8_t *pb, size_t cb)
{
    if (pb[0] < 0x80 && pb[0] != kEsc)
        return kShapeText;
    if (pb[0] >= 0x80)
        return kShapeUtf8;
    if (cb < 3)
        return kShapeOther;
    if (IsSs3Introducer(pb[1]))
        return kShapeSs3;
    if (!IsCsiIntroducer(pb[1]))
        return kShapeOther;
    if (pb[2] == '<')
        return kShapeSgrMouse;
    return IsFinalByte(pb[2]) ? kShapeCsiFinal : kShapeCsiNumbers;
}

// Each input of a read copied to the part of its shape.
BufferTaken SplitRead(void *pContext, InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                      uint32_t msNow)
{
    StreamParts &parts = *static_cast<StreamParts *>(pContext);
    BufferTaken total = {0, 0, 0, false};
    while (total.cbTaken < cb && !total.fNeedMore) {
        INPUT_RECORD rgir[4 * kMaxRecordsPerInput];
        ParseResult rgResults[4];
        const uint8_t *pbInput = pb + total.cbTaken;
        const BufferTaken taken = ParseInputBuffer(pState, pbInput, cb - total.cbTaken, fNoMoreBytes, msNow,
                                                   {rgir, 4 * kMaxRecordsPerInput, rgResults, 4});
        for (size_t i = 0; i < taken.cInputs; ++i) {
            const size_t cbInput = rgResults[i].cbConsumed;
            parts.rgPart[ShapeOf(pbInput, cbInput)].append(reinterpret_cast<const char *>(pbInput), cbInput);
            pbInput += cbInput;
        }
        total.cbTaken += taken.cbTaken;
        total.fNeedMore = taken.fNeedMore;
    }
    return total;
}

} // namespace

StreamParts SplitByShape(const std::string &stream)
{
    StreamParts parts;
    FeedLikeReader(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(), SplitRead, &parts);
    return parts;
}
