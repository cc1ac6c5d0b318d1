#include "console/parser/input_buffer.h"

#include <cstring>

#include "console/parser/key_strokes.h"
#include "console/parser/quick_sequences.h"
#include "console/parser/utf8_decoder.h"

namespace {

// One input through the general grammar, as the loop takes it: never kNeedMore
// with a byte count of 0, and never past the bytes.
ParseResult ParseGeneralInput(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                              uint32_t msNow, INPUT_RECORD *pirOut, ParseResult *pResultAsGiven)
{
    ParseResult result = ParseInputBytes(pState, pb, cb, fNoMoreBytes, msNow, pirOut);
    *pResultAsGiven = result;
    if (result.status == ParseStatus::kNeedMore)
        return result;
    // Always move on, so that no input can hold the caller in place.
    if (result.cbConsumed == 0)
        result.cbConsumed = 1;
    if (result.cbConsumed > cb)
        result.cbConsumed = static_cast<uint32_t>(cb);
    if (result.cRecords > kMaxRecordsPerInput)
        result.cRecords = kMaxRecordsPerInput;
    return result;
}

// kQuickPaths: the parser's one fast path, here in the loop with no call in
// the way of text: runs of plain 7-bit text, the common key and mouse shapes
// and whole UTF-8 characters; everything else, and everything with
// kQuickPaths false, through the general grammar (ParseInputBytes). Pointers
// rather than counts, and the log of results in a build of its own: few
// enough values to stay in registers across the parser's calls.
template <bool kQuickPaths, bool kKeepResults>
BufferTaken ParseInputs(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                        uint32_t msNow, const InputSink &sink)
{
    if (cb == 0 || sink.cRecordRoom < kMaxRecordsPerInput || (kKeepResults && sink.cResultRoom == 0))
        return {0, 0, 0, false};
    const uint8_t *pbNext = pb;
    const uint8_t *const pbEnd = pb + cb;
    INPUT_RECORD *pirNext = sink.pirRecords;
    // The last place an input's records may start.
    INPUT_RECORD *const pirLastStart = sink.pirRecords + (sink.cRecordRoom - kMaxRecordsPerInput);
    ParseResult *pResultNext = sink.pResults;
    ParseResult *const pResultEnd = sink.pResults + (kKeepResults ? sink.cResultRoom : 0);
    size_t cInputs = 0;
    bool fNeedMore = false;
    bool fStop = false; // the bytes are used up, or there is no room for one more input
    while (!fStop) {
        size_t cbInput = 0;
        size_t cRecords = 0;
        ParseResult resultAsGiven;
        if (kQuickPaths && !pState->fDiscarding) {
            // A run of plain 7-bit text: a byte, a fixed copy and a look at
            // the room left, for each key.
            while ((cRecords = kAsciiRecords.rgcText[*pbNext]) != 0) {
                if (cRecords == 2)
                    std::memcpy(pirNext, kAsciiRecords.rgir[*pbNext], 2 * sizeof(INPUT_RECORD));
                else
                    CopyTextRecords(*pbNext, pirNext);
                pirNext += cRecords;
                ++pbNext;
                ++cInputs;
                if (kKeepResults)
                    *pResultNext++ = {ParseStatus::kComplete, 1, static_cast<uint32_t>(cRecords)};
                fStop =
                    pbNext == pbEnd || pirNext > pirLastStart || (kKeepResults && pResultNext == pResultEnd);
                if (fStop)
                    break;
            }
            if (fStop)
                break;
            const size_t cbLeft = static_cast<size_t>(pbEnd - pbNext);
            if (IsQuickSequenceShape(pbNext, cbLeft)) {
                // Then the common key and mouse shapes, straight to their
                // shortcut.
                const QuickTaken quick = ParseQuickSequence(pState, pbNext, cbLeft, msNow, pirNext);
                cbInput = quick.cb;
                cRecords = quick.cRecords;
                resultAsGiven = {ParseStatus::kComplete, static_cast<uint32_t>(cbInput),
                                 static_cast<uint32_t>(cRecords)};
            } else if (*pbNext >= 0x80) {
                // A whole UTF-8 character is a key of its own; a bad or cut
                // one is the general grammar's.
                const Utf8Result utf8 = DecodeUtf8(pbNext, cbLeft, fNoMoreBytes);
                if (utf8.status == ParseStatus::kComplete) {
                    cbInput = utf8.cb;
                    cRecords = WriteKeyStroke({0, 0, utf8.cp, 0}, pirNext);
                    resultAsGiven = {ParseStatus::kComplete, static_cast<uint32_t>(cbInput),
                                     static_cast<uint32_t>(cRecords)};
                }
            }
        }
        if (cbInput == 0) {
            const ParseResult result = ParseGeneralInput(pState, pbNext, static_cast<size_t>(pbEnd - pbNext),
                                                         fNoMoreBytes, msNow, pirNext, &resultAsGiven);
            if (result.status == ParseStatus::kNeedMore) {
                fNeedMore = true;
                break;
            }
            cbInput = result.cbConsumed;
            cRecords = result.cRecords;
        }
        pbNext += cbInput;
        pirNext += cRecords;
        ++cInputs;
        if (kKeepResults)
            *pResultNext++ = resultAsGiven;
        fStop = pbNext == pbEnd || pirNext > pirLastStart || (kKeepResults && pResultNext == pResultEnd);
    }
    return {static_cast<size_t>(pbNext - pb), static_cast<size_t>(pirNext - sink.pirRecords), cInputs,
            fNeedMore};
}

template <bool kQuickPaths>
BufferTaken ParseInputsTo(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                          uint32_t msNow, const InputSink &sink)
{
    if (sink.pResults != nullptr)
        return ParseInputs<kQuickPaths, true>(pState, pb, cb, fNoMoreBytes, msNow, sink);
    return ParseInputs<kQuickPaths, false>(pState, pb, cb, fNoMoreBytes, msNow, sink);
}

} // namespace

BufferTaken ParseInputBuffer(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                             uint32_t msNow, const InputSink &sink)
{
    return ParseInputsTo<true>(pState, pb, cb, fNoMoreBytes, msNow, sink);
}

BufferTaken ParseInputBufferGeneral(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                                    uint32_t msNow, const InputSink &sink)
{
    return ParseInputsTo<false>(pState, pb, cb, fNoMoreBytes, msNow, sink);
}
