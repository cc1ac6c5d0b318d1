#include "bench/reader_feed.h"

#include "console/unix/input_reader.h"

namespace {

ReaderBuffer g_buffer;

// Parses the buffer, or decides it after the pause, as far as it goes,
// making room in the sink whenever it fills.
void ParseAsFarAsItGoes(InputParserState *pState, bool fPauseOver, const BufferSink &sink,
                        void (*pfnMakeRoom)(void *pContext))
{
    for (;;) {
        const BufferTaken taken = fPauseOver ? DecideAfterPause(&g_buffer, pState, sink)
                                             : ParseBufferedInput(&g_buffer, pState, false, sink);
        if (taken.fNeedMore || g_buffer.cbBuffered == 0 || pfnMakeRoom == nullptr)
            return;
        pfnMakeRoom(sink.pContext);
    }
}

} // namespace

size_t FeedLikeReader(const uint8_t *pb, size_t cb, const BufferSink &sink,
                      void (*pfnMakeRoom)(void *pContext))
{
    InputParserState state;
    InitInputParser(&state);
    ClearReaderBuffer(&g_buffer);
    size_t iNext = 0;
    size_t cReads = 0;
    while (iNext < cb) {
        // A read takes what fits behind the bytes still buffered.
        iNext += AppendRead(&g_buffer, pb + iNext, cb - iNext, ReaderNowMs());
        ++cReads;
        ParseAsFarAsItGoes(&state, false, sink, pfnMakeRoom);
        // A full buffer is never left waiting for more.
        if (IsReaderBufferFull(g_buffer))
            ParseAsFarAsItGoes(&state, true, sink, pfnMakeRoom);
    }
    // The stream has ended: the wait for the rest of what is left runs out.
    if (g_buffer.cbBuffered > 0)
        ParseAsFarAsItGoes(&state, true, sink, pfnMakeRoom);
    return cReads;
}
