// What the scripted consoles of the run's tests share: the handle they give
// for standard input, and a run of the monitor that their ExitProcess ends
// the way the real one ends the process.
#pragma once

#include <cstdint>

#include "console/console_api.h"
#include "monitor/variant_profile.h"

// Standard input's handle on a scripted console.
inline const HANDLE kFakeStdIn = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x1234));

// Calls pfnRun(profile) and returns its result with *pfReturned true; or,
// when a scripted ExitProcess ends it through EndFakeRun, returns that status
// with *pfReturned false. Allocates nothing.
int RunUntilExit(int (*pfnRun)(const VariantProfile &), const VariantProfile &profile, bool *pfReturned);

// Leaves the run that RunUntilExit is making, as ExitProcess leaves the
// process.
[[noreturn]] void EndFakeRun(UINT uExitCode);
