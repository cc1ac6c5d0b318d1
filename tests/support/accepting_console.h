// A console that takes every call but its reads: one handle, the mode
// 0x1f7, every new mode, the control handler, and a terminal's facts with
// nothing granted. For runs whose reads the program scripts itself (the
// views benchmark, the allocation test); ExitProcess ends the run through
// EndFakeRun. Only the reads, the clock and the records' facts are left to
// the program.
#pragma once

#include "console/input_facts.h"

// The mode its GetConsoleMode gives.
constexpr DWORD kAcceptingConsoleMode = 0x1f7;
