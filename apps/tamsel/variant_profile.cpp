#include "apps/tamsel/variant_profile.h"

extern const VariantProfile kVariantProfile = kTamselProfile;
