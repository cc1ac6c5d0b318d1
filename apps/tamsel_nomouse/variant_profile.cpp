#include "apps/tamsel_nomouse/variant_profile.h"

extern const VariantProfile kVariantProfile = kNoMouseProfile;
