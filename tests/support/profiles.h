// The profiles of tamsel and tamsel_nomouse, the very values their builds
// use, for the tests, the fuzz targets and the benchmarks.
#pragma once

#include "apps/tamsel/variant_profile.h"
#include "apps/tamsel_nomouse/variant_profile.h"
