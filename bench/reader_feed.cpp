#include "bench/reader_feed.h"

#include "console/unix/input_reader.h"

namespace {

ReaderBuffer g_buffer;

// Parses the buffer, or decides it after the pause, as far as it goes,
// making room in the sink whenever it fills. Returns the inputs parsed.
size_t ParseAsFarAsItGoes(InputParserState *pState, bool fPauseOver, const BufferSink &sink,
                          void (*pfnMakeRoom)(void *pRoomContext), void *pRoomContext)
{
    size_t cInputs = 0;
    for (;;) {
        const BufferTaken taken = fPauseOver ? DecideAfterPause(&g_buffer, pState, sink)
                                             : ParseBufferedInput(&g_buffer, pState, false, sink);
        cInputs += taken.cInputs;
        if (taken.fNeedMore || g_buffer.cbBuffered == 0 || pfnMakeRoom == nullptr)
            return cInputs;
        pfnMakeRoom(pRoomContext);
    }
}

} // namespace

size_t FeedLikeReader(const uint8_t *pb, size_t cb, const BufferSink &sink,
                      void (*pfnMakeRoom)(void *pRoomContext), void *pRoomContext)
{
    InputParserState state;
    InitInputParser(&state);
    ClearReaderBuffer(&g_buffer);
    size_t iNext = 0;
    size_t cInputs = 0;
    while (iNext < cb) {
        // A read takes what fits behind the bytes still buffered.
        iNext += AppendRead(&g_buffer, pb + iNext, cb - iNext, ReaderNowMs());
        cInputs += ParseAsFarAsItGoes(&state, false, sink, pfnMakeRoom, pRoomContext);
        // A full buffer is never left waiting for more.
        if (IsReaderBufferFull(g_buffer))
            cInputs += ParseAsFarAsItGoes(&state, true, sink, pfnMakeRoom, pRoomContext);
    }
    // The stream has ended: the wait for the rest of what is left runs out.
    if (g_buffer.cbBuffered > 0)
        cInputs += ParseAsFarAsItGoes(&state, true, sink, pfnMakeRoom, pRoomContext);
    return cInputs;
}
