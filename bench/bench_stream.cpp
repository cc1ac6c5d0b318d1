#include "bench/bench_stream.h"

#include <cstdint>

#include "tests/support/sgr_mouse.h"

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
// Two-, three- and four-byte UTF-8.
const char *const kUtf8Words[] = {"caf\xc3\xa9",      "\xe2\x82\xac\x35" /* the euro sign, then 5 */,
                                  "na\xc3\xafve",     "\xe6\x97\xa5\xe6\x9c\xac",
                                  "\xf0\x9f\x98\x80", "\xd0\xbf\xd1\x80\xd0\xb8",
                                  "\xf0\x9d\x84\x9e"};
// Arrows with and without modifiers, navigation and function keys in their
// CSI and SS3 forms, and the control keys of editing.
const char *const kKeys[] = {
    "\x1b[A",     "\x1b[B",  "\x1b[C", "\x1b[D", "\x1b[1;5C", "\x1b[1;5D", "\x1b[1;2A",
    "\x1b[1;3B",  "\x1bOA",  "\x1bOB", "\x1b[H", "\x1b[F",    "\x1b[3~",   "\x1b[5~",
    "\x1b[6;5~",  "\x1b[2~", "\x1bOP", "\x1bOQ", "\x1b[15~",  "\x1b[24~",  "\x1b[1;5P",
    "\x1b[17;2~", "\r",      "\x7f",   "\t",     "\x01",      "\x17",
};

// What a hand on the mouse sends: clicks of each button (some with Ctrl or
// Shift), drags that end in a release, runs of plain motion, wheel turns.
void AppendSgrMouse(std::string *pOut, Lcg *pRng)
{
    uint32_t x = 1 + pRng->Next(200);
    uint32_t y = 1 + pRng->Next(60);
    const uint32_t uButton = pRng->Next(4) == 0 ? 1 + pRng->Next(2) : 0;
    switch (pRng->Next(5)) {
    case 0: { // click, now and then with Shift (4) or Ctrl (16)
        const uint32_t uMods = pRng->Next(5) == 0 ? (pRng->Next(2) ? 4 : 16) : 0;
        *pOut += Sgr(uButton | uMods, x, y, true);
        *pOut += Sgr(uButton | uMods, x, y, false);
        break;
    }
    case 1: { // drag
        *pOut += Sgr(uButton, x, y, true);
        for (uint32_t i = 1 + pRng->Next(4); i > 0; --i)
            *pOut += Sgr(32 | uButton, ++x, y, true);
        *pOut += Sgr(uButton, x, y, false);
        break;
    }
    case 2: // motion with no button held
        for (uint32_t i = 1 + pRng->Next(3); i > 0; --i)
            *pOut += Sgr(35, x++, y, true);
        break;
    default: { // wheel: mostly vertical, sometimes sideways or with Ctrl
        const uint32_t uPick = pRng->Next(10);
        const uint32_t uCode = uPick < 7 ? 64 + pRng->Next(2) : uPick < 9 ? 66 + pRng->Next(2) : 80;
        *pOut += Sgr(uCode, x, y, true);
        break;
    }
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
        } else if (uPick < 84) {
            out += kKeys[rng.Next(sizeof(kKeys) / sizeof(kKeys[0]))];
        } else if (uPick < 86) {
            out += rng.Next(2) ? "\x1b[I" : "\x1b[O"; // focus in, focus out
        } else {
            AppendSgrMouse(&out, &rng);
        }
    }
    return out;
}
