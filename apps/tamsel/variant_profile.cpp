/*
 * Gives kVariantProfile external linkage, which a namespace-scope const lacks by default.
 */
#include "apps/tamsel/variant_profile.h"

extern const VariantProfile kVariantProfile = kTamselProfile;
static_assert(kTamselProfile.reportMouse == kMouseReporterBuilt,
              "the profile reports the mouse exactly when its build has the reporter");
