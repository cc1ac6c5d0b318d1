// One UTF-8 character at the front of a byte run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/parse_status.h"

// kComplete: cp holds the character, cb its length. kNeedMore: a valid start
// that the bytes so far do not finish. kInvalid: cb bytes form one maximal
// ill-formed subpart, to stand as U+FFFD.
struct Utf8Result {
    ParseStatus status;
    uint32_t cp;
    size_t cb;
};

constexpr uint32_t kReplacementChar = 0xFFFD;

// An ill-formed run ends before the first byte that cannot continue it, so
// that byte (an ESC, say) is read again as the start of the next input. With
// fNoMoreBytes an unfinished tail is ill-formed instead of kNeedMore.
Utf8Result DecodeUtf8(const uint8_t *pb, size_t cb, bool fNoMoreBytes);
