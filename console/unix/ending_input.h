// What the terminal still sends at an ending, read through the parser as
// any input is and thrown away: the drain watches it for the answer to its
// question and for the end of a paste under way. Pure: no descriptor, no
// clock, no allocation, so signal handlers run it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/input_parser.h"

struct EndingInput {
    InputParserState state;
    // A sequence cut at the end of one read waits here for its rest.
    uint8_t abPending[kInputBufferBytes];
    size_t cbPending;
    unsigned cDeviceAttributes; // primary device attributes replies read
};

// Starts from the parser state input was read in so far (nullptr: a fresh
// one), with a paste open or not, and with the bytes read but not parsed
// yet (at most kInputBufferBytes).
void StartEndingInput(EndingInput *pInput, const InputParserState *pState, bool fPasteOpen,
                      const uint8_t *pbUnparsed, size_t cbUnparsed);

// Where the next read goes, and how much room it has.
uint8_t *EndingInputSpace(EndingInput *pInput, size_t *pcbRoom);
// Parses the cbRead bytes just read into that space, records thrown away.
void TakeEndingInput(EndingInput *pInput, size_t cbRead);

inline bool IsEndingPasteOpen(const EndingInput &input)
{
    return IsPasteOpen(input.state);
}
