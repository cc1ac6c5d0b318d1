#include "monitor/variant_profile.h"

// Window and mouse input: key, mouse and buffer-size records are reported.
extern const VariantProfile kVariantProfile = {ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT, true};
