// A stream fed to the parser as the console reader takes it from a terminal
// that sends it all at once: reads that fill the reader's buffer, the clock
// read once per read, the bytes of each read parsed as far as they go, what
// an input left unfinished kept for the next read, and the rest decided once
// the stream has ended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/input_buffer.h"

// The clock the console reader reads: milliseconds of CLOCK_MONOTONIC.
uint32_t ReaderNowMs();

// What a feed does with the bytes buffered after a read: parses whole inputs
// from their front, as far as they go (ParseInputBuffer, as often as it
// takes), and says how far it got.
using ReadParser = BufferTaken (*)(void *pContext, InputParserState *pState, const uint8_t *pb, size_t cb,
                                   bool fNoMoreBytes, uint32_t msNow);

// Feeds the cb bytes at pb through a fresh parser. Returns the number of reads.
size_t FeedLikeReader(const uint8_t *pb, size_t cb, ReadParser pfnParse, void *pContext);
