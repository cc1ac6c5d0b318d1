#include "bench/reader_feed.h"

#include <time.h>

#include <cstring>

namespace {

struct ReaderBuffer {
    uint8_t rgb[kInputBufferBytes];
    size_t cb;
};

void ParseBuffered(ReaderBuffer *pBuffer, InputParserState *pState, bool fNoMoreBytes, uint32_t msRead,
                   ReadParser pfnParse, void *pContext)
{
    const BufferTaken taken = pfnParse(pContext, pState, pBuffer->rgb, pBuffer->cb, fNoMoreBytes, msRead);
    pBuffer->cb -= taken.cbTaken;
    std::memmove(pBuffer->rgb, pBuffer->rgb + taken.cbTaken, pBuffer->cb);
}

} // namespace

uint32_t ReaderNowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

size_t FeedLikeReader(const uint8_t *pb, size_t cb, ReadParser pfnParse, void *pContext)
{
    InputParserState state;
    InitInputParser(&state);
    ReaderBuffer buffer;
    buffer.cb = 0;
    size_t iNext = 0;
    size_t cReads = 0;
    uint32_t msRead = 0;
    while (iNext < cb) {
        // A read takes what fits behind the bytes still buffered.
        const size_t cbSpace = kInputBufferBytes - buffer.cb;
        const size_t cbRead = cb - iNext < cbSpace ? cb - iNext : cbSpace;
        std::memcpy(buffer.rgb + buffer.cb, pb + iNext, cbRead);
        buffer.cb += cbRead;
        iNext += cbRead;
        msRead = ReaderNowMs();
        ++cReads;
        ParseBuffered(&buffer, &state, false, msRead, pfnParse, pContext);
        // A full buffer is never left waiting for more.
        if (buffer.cb == kInputBufferBytes)
            ParseBuffered(&buffer, &state, true, msRead, pfnParse, pContext);
    }
    // The stream has ended: the wait for the rest of what is left runs out.
    if (buffer.cb > 0)
        ParseBuffered(&buffer, &state, true, msRead, pfnParse, pContext);
    return cReads;
}
