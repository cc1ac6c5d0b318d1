#include "bench/bench_stream.h"

#include <cstdint>

namespace {

// A fixed pseudo-random sequence, so every run measures the same bytes.
struct Lcg {
    uint32_t uState;
    uint32_t Next(uint32_t uBound)
    {
        uState = uState * 1664525u + 1013904223u;
        return (uState >> 8) % uBound;
    }
};

const char *const kWords[] = {"the",  "console", "input",    "monitor", "reads",  "records",
                              "from", "a",       "terminal", "and",     "prints", "one",
                              "line", "for",     "each",     "key",     "Mouse",  "OK"};
const char *const kUtf8Words[] = {"caf\xc3\xa9",
                                  "\xe2\x82\xac"
                                  "5",
                                  "na\xc3\xafve",
                                  "\xe6\x97\xa5\xe6\x9c\xac",
                                  "\xf0\x9f\x98\x80",
                                  "\xd0\xbf\xd1\x80\xd0\xb8"};
const char *const kKeys[] = {
    "\x1b[A",     "\x1b[B",  "\x1b[C", "\x1b[D", "\x1b[1;5C", "\x1b[1;5D", "\x1b[1;2A",
    "\x1b[1;3B",  "\x1bOA",  "\x1bOB", "\x1b[H", "\x1b[F",    "\x1b[3~",   "\x1b[5~",
    "\x1b[6;5~",  "\x1b[2~", "\x1bOP", "\x1bOQ", "\x1b[15~",  "\x1b[24~",  "\x1b[1;5P",
    "\x1b[17;2~", "\r",      "\x7f",   "\t",     "\x01",      "\x17",
};

void AppendSgrMouse(std::string *pOut, Lcg *pRng)
{
    const uint32_t x = 1 + pRng->Next(200);
    const uint32_t y = 1 + pRng->Next(60);
    const std::string xy = ";" + std::to_string(x) + ";" + std::to_string(y);
    switch (pRng->Next(4)) {
    case 0:
        *pOut += "\x1b[<0" + xy + "M\x1b[<0" + xy + "m";
        break; // click
    case 1:
        *pOut += "\x1b[<35" + xy + "M";
        break; // motion
    case 2:
        *pOut += "\x1b[<32" + xy + "M";
        break; // drag
    default:
        *pOut += (pRng->Next(2) ? "\x1b[<64" : "\x1b[<65") + xy + "M";
        break; // wheel
    }
}

} // namespace

std::string BuildTerminalStream(size_t cbTarget)
{
    std::string out;
    out.reserve(cbTarget + 64);
    Lcg rng{12345};
    while (out.size() < cbTarget) {
        const uint32_t uPick = rng.Next(100);
        if (uPick < 55) {
            out += kWords[rng.Next(sizeof(kWords) / sizeof(kWords[0]))];
            out += ' ';
        } else if (uPick < 65) {
            out += kUtf8Words[rng.Next(sizeof(kUtf8Words) / sizeof(kUtf8Words[0]))];
            out += ' ';
        } else if (uPick < 85) {
            out += kKeys[rng.Next(sizeof(kKeys) / sizeof(kKeys[0]))];
        } else {
            AppendSgrMouse(&out, &rng);
        }
    }
    return out;
}
