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

// A hand moving the pointer over the window: one report per cell it crosses,
// now and then a step down a row.
void AppendMotionRun(std::string *pOut, Lcg *pRng, uint32_t *px, uint32_t *py)
{
    for (uint32_t i = 2 + pRng->Next(6); i > 0; --i) {
        *px = *px >= 200 ? 1 : *px + 1;
        if (pRng->Next(4) == 0)
            *py = *py >= 60 ? 1 : *py + 1;
        *pOut += Sgr(35, *px, *py, true);
    }
}

// Cursor and editing keys as xterm sends them, plain and with modifiers.
const char *const kCursorKeys[] = {
    "\x1b[A",    "\x1b[B",    "\x1b[C",    "\x1b[D",     "\x1b[A",    "\x1b[B",    "\x1b[C",  "\x1b[D",
    "\x1b[1;5C", "\x1b[1;5D", "\x1b[1;2A", "\x1b[1;2B",  "\x1b[1;3C", "\x1b[1;6D", "\x1bOA",  "\x1bOB",
    "\x1bOC",    "\x1bOD",    "\x1b[H",    "\x1b[F",     "\x1b[1;5H", "\x1b[3~",   "\x1b[5~", "\x1b[6~",
    "\x1b[2~",   "\x1b[5;5~", "\x1b[3;2~", "\x1bOP",     "\x1bOQ",    "\x1bOR",    "\x1bOS",  "\x1b[15~",
    "\x1b[17~",  "\x1b[24~",  "\x1b[1;2P", "\x1b[15;5~",
};

// kitty's report of one key: its code (with the shifted key when Shift is
// held, as flag 4 asks), its modifiers and event type, and the text it types
// on a press or repeat (flag 16). uEvent is 1 press, 2 repeat, 3 release.
std::string KittyKey(uint32_t uCode, uint32_t uShifted, uint32_t uMods, uint32_t uEvent, uint32_t cpText)
{
    std::string out = "\x1b[" + std::to_string(uCode);
    if (uShifted != 0)
        out += ":" + std::to_string(uShifted);
    const bool fText = cpText != 0 && uEvent != 3;
    if (uMods != 1 || uEvent != 1 || fText) {
        out += ";";
        if (uMods != 1 || uEvent != 1)
            out += std::to_string(uMods);
        if (uEvent != 1)
            out += ":" + std::to_string(uEvent);
    }
    if (fText)
        out += ";" + std::to_string(cpText);
    return out + "u";
}

// A key with a legacy final or a tilde number ("CSI A", "CSI 15 ~") with its
// modifiers and event type.
std::string KittyLegacyKey(uint32_t uNumber, char chFinal, uint32_t uMods, uint32_t uEvent)
{
    std::string out = "\x1b[";
    if (chFinal == '~' || uMods != 1 || uEvent != 1)
        out += std::to_string(uNumber);
    if (uMods != 1 || uEvent != 1) {
        out += ";" + std::to_string(uMods);
        if (uEvent != 1)
            out += ":" + std::to_string(uEvent);
    }
    return out + chFinal;
}

constexpr uint32_t kKittyLeftShift = 57441;
constexpr uint32_t kKittyLeftCtrl = 57442;

// One typed character: Shift pressed alone and held round an upper-case
// letter, sometimes a held key's repeats, then the releases.
void AppendKittyCharacter(std::string *pOut, Lcg *pRng, char ch)
{
    const bool fUpper = ch >= 'A' && ch <= 'Z';
    const uint32_t uCode = fUpper ? static_cast<uint32_t>(ch - 'A' + 'a') : static_cast<uint8_t>(ch);
    const uint32_t uShifted = fUpper ? static_cast<uint8_t>(ch) : 0;
    const uint32_t uMods = fUpper ? 2 : 1;
    if (fUpper)
        *pOut += KittyKey(kKittyLeftShift, 0, 2, 1, 0);
    *pOut += KittyKey(uCode, uShifted, uMods, 1, static_cast<uint8_t>(ch));
    if (pRng->Next(20) == 0) {
        for (uint32_t i = 1 + pRng->Next(6); i > 0; --i)
            *pOut += KittyKey(uCode, uShifted, uMods, 2, static_cast<uint8_t>(ch));
    }
    *pOut += KittyKey(uCode, uShifted, uMods, 3, 0);
    if (fUpper)
        *pOut += KittyKey(kKittyLeftShift, 0, 2, 3, 0);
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

std::string BuildSequenceStream(size_t cbTarget)
{
    std::string out;
    out.reserve(cbTarget + 256);
    Lcg rng{24680};
    uint32_t x = 40, y = 12;
    while (out.size() < cbTarget) {
        const uint32_t uPick = rng.Next(100);
        if (uPick < 29) {
            for (uint32_t i = 1 + rng.Next(2); i > 0; --i) {
                out += kWords[rng.Next(sizeof(kWords) / sizeof(kWords[0]))];
                out += ' ';
            }
        } else if (uPick < 31) {
            out += kUtf8Words[rng.Next(sizeof(kUtf8Words) / sizeof(kUtf8Words[0]))];
            out += ' ';
        } else if (uPick < 46) {
            AppendMotionRun(&out, &rng, &x, &y);
        } else if (uPick < 55) {
            AppendSgrMouse(&out, &rng);
        } else if (uPick < 95) {
            for (uint32_t i = 1 + rng.Next(3); i > 0; --i)
                out += kCursorKeys[rng.Next(sizeof(kCursorKeys) / sizeof(kCursorKeys[0]))];
        } else if (uPick < 97) {
            out += rng.Next(2) ? "\x1b[I" : "\x1b[O";
        } else {
            out += kKeys[22 + rng.Next(5)]; // Enter, Backspace, Tab, Ctrl letters
        }
    }
    return out;
}

std::string BuildKittyStream(size_t cbTarget)
{
    std::string out;
    out.reserve(cbTarget + 256);
    out += "\x1b[?31u"; // the flags reply: every key from here on is a true event
    Lcg rng{13579};
    uint32_t x = 40, y = 12;
    while (out.size() < cbTarget) {
        const uint32_t uPick = rng.Next(100);
        if (uPick < 50) {
            const char *psz = kWords[rng.Next(sizeof(kWords) / sizeof(kWords[0]))];
            for (; *psz != '\0'; ++psz)
                AppendKittyCharacter(&out, &rng, *psz);
            AppendKittyCharacter(&out, &rng, ' ');
        } else if (uPick < 58) {
            // Enter, Backspace or Tab
            static const uint32_t rgCodes[] = {13, 127, 9};
            const uint32_t uCode = rgCodes[rng.Next(3)];
            out += KittyKey(uCode, 0, 1, 1, 0);
            out += KittyKey(uCode, 0, 1, 3, 0);
        } else if (uPick < 68) {
            // An arrow, alone or with Ctrl held round it
            const char chFinal = "ABCD"[rng.Next(4)];
            const bool fCtrl = rng.Next(3) == 0;
            if (fCtrl)
                out += KittyKey(kKittyLeftCtrl, 0, 5, 1, 0);
            out += KittyLegacyKey(1, chFinal, fCtrl ? 5 : 1, 1);
            out += KittyLegacyKey(1, chFinal, fCtrl ? 5 : 1, 3);
            if (fCtrl)
                out += KittyKey(kKittyLeftCtrl, 0, 5, 3, 0);
        } else if (uPick < 72) {
            // Home, End, Delete, Page Down, F1, F5
            static const struct {
                uint32_t uNumber;
                char chFinal;
            } rgKeys[] = {{1, 'H'}, {1, 'F'}, {3, '~'}, {6, '~'}, {1, 'P'}, {15, '~'}};
            const auto &key = rgKeys[rng.Next(6)];
            out += KittyLegacyKey(key.uNumber, key.chFinal, 1, 1);
            out += KittyLegacyKey(key.uNumber, key.chFinal, 1, 3);
        } else if (uPick < 76) {
            // A modifier pressed and let go alone
            out += KittyKey(kKittyLeftCtrl, 0, 5, 1, 0);
            out += KittyKey(kKittyLeftCtrl, 0, 5, 3, 0);
        } else if (uPick < 80) {
            // Pasted text arrives as it is
            out += kUtf8Words[rng.Next(sizeof(kUtf8Words) / sizeof(kUtf8Words[0]))];
            out += ' ';
            out += kWords[rng.Next(sizeof(kWords) / sizeof(kWords[0]))];
            out += ' ';
        } else if (uPick < 82) {
            out += rng.Next(2) ? "\x1b[I" : "\x1b[O";
        } else if (uPick < 92) {
            AppendMotionRun(&out, &rng, &x, &y);
        } else {
            AppendSgrMouse(&out, &rng);
        }
    }
    return out;
}
