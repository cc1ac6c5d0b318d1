// The layer's clock for its waits: milliseconds on the monotonic clock.
// Signal handlers call it (clock_gettime only).
#pragma once

#include <time.h>

inline long MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
