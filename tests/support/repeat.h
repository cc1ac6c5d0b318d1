// A text n times over, for long inputs and long expected outputs.
#pragma once

#include <cstddef>
#include <string>

std::string Repeat(const std::string &s, size_t n);
