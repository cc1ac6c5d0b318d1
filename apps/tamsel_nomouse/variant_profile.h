// tamsel_nomouse's profile: window input only, so key and buffer-size records
// are reported. The program's build defines kVariantProfile from it, and the
// tests take the same value from here.
#pragma once

#include "monitor/variant_profile.h"

inline constexpr VariantProfile kNoMouseProfile = {ENABLE_WINDOW_INPUT, false};
