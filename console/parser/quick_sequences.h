// A shortcut for the shapes nearly every key and mouse report take: "SS3 X",
// "CSI X", "CSI 1;P X", "CSI n[;P] ~" and "CSI < b;x;y M|m", with plain
// numbers, framed, read and written in one pass over the bytes. It takes only
// what it reads exactly as the general grammar would, and leaves everything
// else to it; the parser tests and the fuzzer run every input both ways and
// compare the records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"
#include "console/parser/parser_state.h"

#include "console/parser/sequence_framing.h"

// Where the shortcut is tried: ESC, a CSI or SS3 introducer and at least
// one more byte, with no discard under way.
inline bool IsQuickSequenceShape(const uint8_t *pb, size_t cb)
{
    return cb > 2 && pb[0] == kEsc && (IsCsiIntroducer(pb[1]) || IsSs3Introducer(pb[1]));
}

struct QuickTaken {
    size_t cb; // 0: not a shape this path reads; nothing written
    size_t cRecords;
};

// IsQuickSequenceShape holds and no discard is under way. Nothing is written and nothing changes when
// the result takes no bytes.
QuickTaken ParseQuickSequence(InputParserState *pState, const uint8_t *pb, size_t cb, uint32_t msNow,
                              INPUT_RECORD *pirOut);
