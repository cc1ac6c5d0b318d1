#include "console/parser/input_buffer.h"

namespace {

using ParseFunction = ParseResult (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                      INPUT_RECORD *);

// Pointers rather than counts, and the results' log in a build of its own:
// few enough values to stay in registers across the parser's calls.
template <ParseFunction kParse, bool kKeepResults>
BufferTaken ParseInputs(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes, uint32_t msNow,
                        const InputSink &sink)
{
    if (sink.cRecordRoom < kMaxRecordsPerInput || (kKeepResults && sink.cResultRoom == 0))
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
    do {
        const ParseResult result = kParse(pState, pbNext, static_cast<size_t>(pbEnd - pbNext), fNoMoreBytes, msNow,
                                          pirNext);
        if (result.status == ParseStatus::kNeedMore) {
            fNeedMore = true;
            break;
        }
        size_t cbInput = result.cbConsumed;
        // Always move on, so that no input can hold the caller in place.
        if (cbInput == 0)
            cbInput = 1;
        if (cbInput > static_cast<size_t>(pbEnd - pbNext))
            cbInput = static_cast<size_t>(pbEnd - pbNext);
        pbNext += cbInput;
        pirNext += result.cRecords < kMaxRecordsPerInput ? result.cRecords : kMaxRecordsPerInput;
        ++cInputs;
        if (kKeepResults) {
            *pResultNext++ = result;
            if (pResultNext == pResultEnd)
                break;
        }
    } while (pbNext != pbEnd && pirNext <= pirLastStart);
    return {static_cast<size_t>(pbNext - pb), static_cast<size_t>(pirNext - sink.pirRecords), cInputs, fNeedMore};
}

template <ParseFunction kParse>
BufferTaken ParseInputsTo(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes, uint32_t msNow,
                          const InputSink &sink)
{
    if (cb == 0)
        return {0, 0, 0, false};
    if (sink.pResults != nullptr)
        return ParseInputs<kParse, true>(pState, pb, cb, fNoMoreBytes, msNow, sink);
    return ParseInputs<kParse, false>(pState, pb, cb, fNoMoreBytes, msNow, sink);
}

} // namespace

BufferTaken ParseInputBuffer(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                             uint32_t msNow, const InputSink &sink)
{
    return ParseInputsTo<ParseInputBytes>(pState, pb, cb, fNoMoreBytes, msNow, sink);
}

BufferTaken ParseInputBufferGeneral(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                                    uint32_t msNow, const InputSink &sink)
{
    return ParseInputsTo<ParseInputBytesGeneral>(pState, pb, cb, fNoMoreBytes, msNow, sink);
}
