/*
 * Sorts a stream's raw bytes by the shape of the input they belong to. FeedLikeReader drives the
 * parser, SplittingRoom lends it arrays for its results, and SplitInputs uses the byte counts in
 * those results to cut out each input and append it to its part.
 */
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
    // The third byte is read below, so a shorter input, such as a lone ESC, has to leave here.
    if (cb < 3)
        return kShapeOther;
    if (IsSs3Introducer(pb[1]))
        return kShapeSs3;
    if (!IsCsiIntroducer(pb[1]))
        return kShapeOther;
    if (pb[2] == '<')
        return kShapeSgrMouse;
    // ESC [ A has its final byte at once; in ESC [ 1 ; 5 A the third byte is a digit, so it counts
    // as numbers.
    return IsFinalByte(pb[2]) ? kShapeCsiFinal : kShapeCsiNumbers;
}

// Each input of a read copied to the part of its shape.
struct SplittingSink {
    StreamParts *pParts;
    INPUT_RECORD rgir[4 * kMaxRecordsPerInput];
    ParseResult rgResults[4];
};

InputSink SplittingRoom(void *pContext)
{
    SplittingSink &sink = *static_cast<SplittingSink *>(pContext);
    return {sink.rgir, 4 * kMaxRecordsPerInput, sink.rgResults, 4};
}

bool SplitInputs(void *pContext, const InputSink &room, const uint8_t *pb, size_t, const BufferTaken &taken)
{
    StreamParts &parts = *static_cast<SplittingSink *>(pContext)->pParts;
    const uint8_t *pbInput = pb;
    for (size_t i = 0; i < taken.cInputs; ++i) {
        const size_t cbInput = room.pResults[i].cbConsumed;
        parts.rgPart[ShapeOf(pbInput, cbInput)].append(reinterpret_cast<const char *>(pbInput), cbInput);
        // Inputs lie end to end: after one of 3 bytes, the next starts at pb + 3.
        pbInput += cbInput;
    }
    return true;
}

} // namespace

StreamParts SplitByShape(const std::string &stream)
{
    StreamParts parts;
    static SplittingSink s_sink;
    s_sink.pParts = &parts;
    FeedLikeReader(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(),
                   {SplittingRoom, SplitInputs, &s_sink}, nullptr, nullptr);
    return parts;
}
