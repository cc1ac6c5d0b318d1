/*
 * Keeps unparsed input as one contiguous window in a fixed array: parsing moves the window's start
 * forward, and asking for read space slides it back to the front. A read is two steps, getting the
 * space and then reporting the bytes written, and no parse may come between them. The parse loop
 * asks the sink for room before each pass and reports back after it, so a full sink simply leaves
 * the window where it stands.
 */
#include "console/parser/reader_buffer.h"

#include <cstring>

namespace {

// kGeneral: through the general grammar alone. A template, so that the
// reader's loop calls its parser directly.
template <bool kGeneral>
BufferTaken ParseBufferWith(ReaderBuffer *pBuffer, InputParserState *pState, bool fNoMoreBytes,
                            const BufferSink &sink)
{
    BufferTaken total = {0, 0, 0, false};
    while (pBuffer->cbBuffered > 0) {
        const InputSink room = sink.pfnRoom(sink.pContext);
        if (room.cRecordRoom < kMaxRecordsPerInput || (room.pResults != nullptr && room.cResultRoom == 0))
            break; // the sink is full
        const uint8_t *const pb = pBuffer->ab + pBuffer->ibFirst;
        const size_t cb = pBuffer->cbBuffered;
        const BufferTaken taken =
            kGeneral ? ParseInputBufferGeneral(pState, pb, cb, fNoMoreBytes, pBuffer->msLastRead, room)
                     : ParseInputBuffer(pState, pb, cb, fNoMoreBytes, pBuffer->msLastRead, room);
        // The sink sees pb before the window moves past it. The bytes stay in place during the
        // loop, since only ReaderBufferSpace moves them.
        const bool fMoreRoom = sink.pfnWritten(sink.pContext, room, pb, cb, taken);
        pBuffer->ibFirst += taken.cbTaken;
        pBuffer->cbBuffered -= taken.cbTaken;
        total.cbTaken += taken.cbTaken;
        total.cRecords += taken.cRecords;
        total.cInputs += taken.cInputs;
        // Only this exit sets fNeedMore. Bytes left with it false mean the sink stopped the loop,
        // not that an input is incomplete.
        if (taken.fNeedMore) {
            total.fNeedMore = true;
            break;
        }
        if (!fMoreRoom)
            break;
    }
    if (pBuffer->cbBuffered == 0)
        pBuffer->ibFirst = 0;
    return total;
}

} // namespace

void ClearReaderBuffer(ReaderBuffer *pBuffer)
{
    pBuffer->ibFirst = 0;
    pBuffer->cbBuffered = 0;
    pBuffer->msLastRead = 0;
}

uint8_t *ReaderBufferSpace(ReaderBuffer *pBuffer, size_t *pcbRoom)
{
    // With ibFirst 2 and cbBuffered 5, bytes 2 to 6 move to 0 to 4 and the read goes to ab + 5.
    // Source and target overlap there, hence memmove. Pointers from BufferedBytes go stale here.
    if (pBuffer->ibFirst > 0) {
        std::memmove(pBuffer->ab, pBuffer->ab + pBuffer->ibFirst, pBuffer->cbBuffered);
        pBuffer->ibFirst = 0;
    }
    *pcbRoom = sizeof(pBuffer->ab) - pBuffer->cbBuffered;
    return pBuffer->ab + pBuffer->cbBuffered;
}

void AddReadBytes(ReaderBuffer *pBuffer, size_t cb, uint32_t msNow)
{
    // Bytes left from an earlier read take on this later time too.
    pBuffer->cbBuffered += cb;
    pBuffer->msLastRead = msNow;
}

size_t AppendRead(ReaderBuffer *pBuffer, const uint8_t *pb, size_t cb, uint32_t msNow)
{
    size_t cbRoom;
    uint8_t *const pbSpace = ReaderBufferSpace(pBuffer, &cbRoom);
    // A full buffer gives 0 here, and the caller keeps whatever did not fit.
    const size_t cbCopied = cb < cbRoom ? cb : cbRoom;
    std::memcpy(pbSpace, pb, cbCopied);
    AddReadBytes(pBuffer, cbCopied, msNow);
    return cbCopied;
}

const uint8_t *BufferedBytes(const ReaderBuffer &buffer, size_t *pcb)
{
    *pcb = buffer.cbBuffered;
    return buffer.ab + buffer.ibFirst;
}

bool IsReaderBufferFull(const ReaderBuffer &buffer)
{
    return buffer.cbBuffered == sizeof(buffer.ab);
}

BufferTaken ParseBufferedInput(ReaderBuffer *pBuffer, InputParserState *pState, bool fNoMoreBytes,
                               const BufferSink &sink)
{
    return ParseBufferWith<false>(pBuffer, pState, fNoMoreBytes, sink);
}

BufferTaken ParseBufferedInputGeneral(ReaderBuffer *pBuffer, InputParserState *pState, bool fNoMoreBytes,
                                      const BufferSink &sink)
{
    return ParseBufferWith<true>(pBuffer, pState, fNoMoreBytes, sink);
}

InputWait BufferedInputWait(const ReaderBuffer &buffer, const InputParserState &state)
{
    return PendingInputWait(state, buffer.ab + buffer.ibFirst, buffer.cbBuffered);
}

BufferTaken DecideAfterPause(ReaderBuffer *pBuffer, InputParserState *pState, const BufferSink &sink)
{
    const BufferTaken taken = ParseBufferedInput(pBuffer, pState, true, sink);
    // If the sink filled up first, bytes remain and the input is not ended yet; a further call
    // finishes it.
    if (pBuffer->cbBuffered == 0)
        EndInputAfterPause(pState);
    return taken;
}
