// The layer's clock for its waits: milliseconds on the monotonic clock.
// Signal handlers call it (clock_gettime only).
#pragma once

#include <stdint.h>
#include <time.h>

inline int64_t MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
