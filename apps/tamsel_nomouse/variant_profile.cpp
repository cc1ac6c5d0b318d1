#include "monitor/variant_profile.h"

// Window input only: key and buffer-size records are reported.
extern const VariantProfile kVariantProfile = {ENABLE_WINDOW_INPUT, false};
