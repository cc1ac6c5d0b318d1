// A stream fed to the parser as the console reader takes it from a terminal
// that sends it all at once: reads that fill the reader's buffer, the
// reader's clock read once per read, the bytes of each read parsed as far as
// they go (ParseBufferedInput), what an input left unfinished kept for the
// next read, and the rest decided once the stream has ended.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/reader_buffer.h"

// Feeds the cb bytes at pb through a fresh parser into the sink. When the
// sink is full, pfnMakeRoom(pRoomContext) empties some of it, as the
// monitor's read does; nullptr for a sink that never fills. Returns the
// number of inputs parsed.
size_t FeedLikeReader(const uint8_t *pb, size_t cb, const BufferSink &sink,
                      void (*pfnMakeRoom)(void *pRoomContext), void *pRoomContext);
