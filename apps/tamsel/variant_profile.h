// tamsel's profile: window and mouse input, so key, mouse and buffer-size
// records are reported. The program's build defines kVariantProfile from it,
// and the tests take the same value from here.
#pragma once

#include "monitor/variant_profile.h"

inline constexpr VariantProfile kTamselProfile = {ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT, true};
