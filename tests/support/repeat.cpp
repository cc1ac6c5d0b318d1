/*
 * Appends a text n times into space reserved once; zero gives an empty string.
 */
#include "tests/support/repeat.h"

std::string Repeat(const std::string &s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}
