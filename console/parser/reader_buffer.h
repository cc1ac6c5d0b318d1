// The console reader's bytes between the terminal and the parser: each read
// appended behind what an unfinished input left, parsed as far as it goes
// into a sink (the reader's record queue, a test's transcript), the rest
// kept, and decided once the wait for it is over. Pure: the caller reads
// the terminal and the clock, and says when the wait is over; the reader,
// the parser tests, the fuzz target and the benchmark all run this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/input_buffer.h"
#include "console/parser/input_parser.h"
#include "console/parser/parser_state.h"

struct ReaderBuffer {
    uint8_t ab[kInputBufferBytes];
    size_t ibFirst; // the unparsed bytes are ab[ibFirst, ibFirst + cbBuffered)
    size_t cbBuffered;
    uint32_t msLastRead; // when the last read came: every input parsed has this time
};

// Where a buffer's inputs go. pfnRoom gives the room for the next inputs
// (less than kMaxRecordsPerInput records of it, or no room for a result when
// results are asked for, says the sink is full); pfnWritten is told what the
// parse loop took of the cb bytes at pb and wrote into that room, and says
// whether the sink may have room for more.
struct BufferSink {
    InputSink (*pfnRoom)(void *pContext);
    bool (*pfnWritten)(void *pContext, const InputSink &room, const uint8_t *pb, size_t cb,
                       const BufferTaken &taken);
    void *pContext;
};

void ClearReaderBuffer(ReaderBuffer *pBuffer);

// Room for the next read, behind the bytes still buffered (moved to the
// front first): *pcbRoom bytes, none once the buffer is full.
uint8_t *ReaderBufferSpace(ReaderBuffer *pBuffer, size_t *pcbRoom);
// A read at msNow wrote cb bytes at ReaderBufferSpace.
void AddReadBytes(ReaderBuffer *pBuffer, size_t cb, uint32_t msNow);
// A read of bytes already in memory: copies what fits and returns how many.
size_t AppendRead(ReaderBuffer *pBuffer, const uint8_t *pb, size_t cb, uint32_t msNow);

// The bytes not parsed yet.
const uint8_t *BufferedBytes(const ReaderBuffer &buffer, size_t *pcb);
// A full buffer can take no read: what it holds is decided without a wait.
bool IsReaderBufferFull(const ReaderBuffer &buffer);

// Parses whole inputs from the front into the sink (ParseInputBuffer, as
// often as the sink has room) until the bytes run out, the sink is full, or
// an input needs bytes that have not come (fNeedMore in the result).
// fNoMoreBytes: no byte follows within the wait, so nothing is left waiting.
BufferTaken ParseBufferedInput(ReaderBuffer *pBuffer, InputParserState *pState, bool fNoMoreBytes,
                               const BufferSink &sink);
// The same through the general grammar alone (ParseInputBufferGeneral): the
// parser tests and the fuzzer check that both give the same.
BufferTaken ParseBufferedInputGeneral(ReaderBuffer *pBuffer, InputParserState *pState, bool fNoMoreBytes,
                                      const BufferSink &sink);

// What the bytes left over wait for (PendingInputWait).
InputWait BufferedInputWait(const ReaderBuffer &buffer, const InputParserState &state);
// No byte came within the wait: decides what waited, and, once the sink has
// taken all of it, ends the input the pause cut (EndInputAfterPause).
BufferTaken DecideAfterPause(ReaderBuffer *pBuffer, InputParserState *pState, const BufferSink &sink);
