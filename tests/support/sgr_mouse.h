// An SGR mouse report as a terminal sends it: CSI < code ; x ; y, ended by M
// for a press or a motion and by m for a release. x and y are 1-based, as on
// the wire.
#pragma once

#include <string>

std::string Sgr(unsigned uCode, unsigned x, unsigned y, bool fPressed);
