// A few hundred KB of what a terminal sends while someone types, edits and
// uses the mouse: the same bytes go through every parser measured.
#pragma once

#include <cstddef>
#include <string>

std::string BuildTerminalStream(size_t cbTarget);
