// The reader's buffered bytes parsed into its record queue. Pure: no I/O and
// no clock, so the parser benchmark runs exactly what the reader runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/input_buffer.h"
#include "console/unix/record_queue.h"

// Parses whole inputs from the front of the cb bytes at pb into the queue
// while it has room for the records of one more input, all with the time
// msNow (ParseInputBuffer). Mouse records are queued only with fMouseInput.
// Returns the bytes taken and whether it stopped at an input whose rest has
// not come.
BufferTaken QueueParsedInput(RecordQueue *pQueue, InputParserState *pState, const uint8_t *pb, size_t cb,
                             bool fNoMoreBytes, uint32_t msNow, bool fMouseInput);
