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

// The deliverable's name, for its usage and version: the two differ in
// their profiles alone.
inline const wchar_t *ProgramName(const VariantProfile &profile)
{
    return profile.reportMouse ? L"tamsel" : L"tamsel_nomouse";
}

// Whether the reports this deliverable links hold the mouse reporter: the
// reports library defines TAMSEL_REPORT_MOUSE for the builds that have it.
// Each profile checks that it agrees with its build.
#ifdef TAMSEL_REPORT_MOUSE
inline constexpr bool kMouseReporterBuilt = true;
#else
inline constexpr bool kMouseReporterBuilt = false;
#endif
