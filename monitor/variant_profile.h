// The settings, fixed when a deliverable is built, that tell tamsel and
// tamsel_nomouse apart.
#pragma once

#include "console/console_api.h"

struct VariantProfile {
    DWORD inputMode;  // the mode word passed to SetConsoleMode for the run
    bool reportMouse; // whether MOUSE_EVENT records are reported
};

// Defined by each deliverable in apps/<name>/variant_profile.cpp.
extern const VariantProfile kVariantProfile;
