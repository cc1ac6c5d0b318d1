// The one loop every caller of the parser runs (the console reader, the
// benchmark, the fuzz target, the parser tests): the whole inputs at the
// front of a buffer, one after another, into a sink the caller provides.
// Pure, as the parser is: the caller reads the clock, once per read (the
// bytes of one read arrived together), and decides whether more bytes can
// still come.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"
#include "console/parser/input_parser.h"
#include "console/parser/parser_state.h"

// Where the loop puts what it parses: the records of every input, each
// input's after the last's (min(cRecords, kMaxRecordsPerInput) of them),
// and, for a caller that looks at each input on its own, each input's
// result as the parser gave it.
struct InputSink {
    INPUT_RECORD *pirRecords;
    size_t cRecordRoom;
    ParseResult *pResults; // nullptr, or room for cResultRoom results
    size_t cResultRoom;
};

struct BufferTaken {
    size_t cbTaken;  // bytes of whole inputs taken from the front
    size_t cRecords; // records written
    size_t cInputs;  // inputs taken (and results written)
    bool fNeedMore;  // stopped at an input whose rest has not come (never with fNoMoreBytes)
};

// Parses whole inputs from the front of the cb bytes at pb, all with the
// time msNow, while the sink has room for the records of one more input
// (kMaxRecordsPerInput) and for its result, until the bytes run out or an
// input needs bytes that have not come. fNoMoreBytes says that no byte
// follows within the wait, so an input cut short at the end is decided now.
// It always moves on by at least a byte an input, never past the bytes,
// whatever the parser's result says.
BufferTaken ParseInputBuffer(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                             uint32_t msNow, const InputSink &sink);

// The same loop with no fast path, each input through ParseInputBytes, the
// general grammar: the parser tests and the fuzzer check that both give the
// same.
BufferTaken ParseInputBufferGeneral(InputParserState *pState, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                                    uint32_t msNow, const InputSink &sink);
