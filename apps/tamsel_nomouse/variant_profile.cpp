/*
 * Makes the mouse-free profile this program's kVariantProfile and rejects mismatched builds.
 */
#include "apps/tamsel_nomouse/variant_profile.h"

extern const VariantProfile kVariantProfile = kNoMouseProfile;
static_assert(kNoMouseProfile.reportMouse == kMouseReporterBuilt,
              "the profile reports the mouse exactly when its build has the reporter");
