/*
 * Spells one report: Sgr(0, 5, 7, true) gives ESC [<0;5;7M.
 */
#include "tests/support/sgr_mouse.h"

std::string Sgr(unsigned uCode, unsigned x, unsigned y, bool fPressed)
{
    return "\x1b[<" + std::to_string(uCode) + ";" + std::to_string(x) + ";" + std::to_string(y) +
           (fPressed ? "M" : "m");
}
