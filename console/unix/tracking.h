// The control sequences that turn the terminal's reports on and off: mouse,
// focus and paste markers, and the keyboard protocols that give true key events. Static
// text, so a signal handler can write it as it is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/parser_state.h"
#include "console/unix/input_mode.h"

// Press and release, motion with a button, any motion, SGR encoding: each
// terminal keeps the last protocol it knows.
constexpr char kMouseOnSequence[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOffSequence[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char kFocusOnSequence[] = "\x1b[?1004h";
constexpr char kFocusOffSequence[] = "\x1b[?1004l";
// A paste comes between a start and an end marker, so an ending knows that
// the terminal is still sending one.
constexpr char kPasteOnSequence[] = "\x1b[?2004h";
constexpr char kPasteOffSequence[] = "\x1b[?2004l";
constexpr char kWin32InputOnSequence[] = "\x1b[?9001h";
constexpr char kWin32InputOffSequence[] = "\x1b[?9001l";

// Every key as an escape code with its event type (press, repeat, release),
// its text and its alternate keys: what makes a key report one true event.
constexpr uint32_t kKittyKeyboardPushFlags = kKeyboardDisambiguate | kKeyboardEventTypes |
                                             kKeyboardAlternateKeys | kKeyboardAllKeysAsEscapes |
                                             kKeyboardAssociatedText;
constexpr char kKittyKeyboardPushSequence[] = "\x1b[>31u";
static_assert(kKittyKeyboardPushFlags == 31, "the push sequence spells the flags");
// Pops the one entry pushed.
constexpr char kKittyKeyboardPopSequence[] = "\x1b[<u";
// Asks for the flags in force. The terminal may grant fewer than pushed;
// the parser takes the flags from the reply, so the keys after it are read
// in the encoding the terminal really uses. Some terminals take the question
// for "restore cursor" (CSI u); the cursor saved just before it (ESC 7)
// makes that restore a move to where the cursor already is.
constexpr char kKittyKeyboardQuery[] = "\0337\x1b[?u"; // "\033" "7": ESC 7

// The questions asked once a run: the kitty keyboard flags, whether
// win32-input-mode is known (DECRQM), then primary device attributes, which
// every terminal answers, after the others: its reply ends the answers.
// The cursor is saved before the flags question, as above.
constexpr char kKeyboardQueries[] = "\0337\x1b[?u\x1b[?9001$p\x1b[c";

// Asked once the reports are off at an ending: the answer comes after all
// the terminal sent before it, so the drain knows when that has all come.
constexpr char kEndingQuestion[] = "\x1b[c";

struct ControlText {
    const char *pch;
    size_t cch;
};

struct TrackingOff {
    unsigned track;
    ControlText text;
};

// What turns each report off, in the order they go off: the reverse of the
// order they go on in (mouse, paste markers, focus, and the keyboard
// protocol last, once the terminal has answered).
constexpr TrackingOff kTrackingOff[] = {
    {kTrackKittyKeyboard, {kKittyKeyboardPopSequence, sizeof(kKittyKeyboardPopSequence) - 1}},
    {kTrackWin32Input, {kWin32InputOffSequence, sizeof(kWin32InputOffSequence) - 1}},
    {kTrackFocus, {kFocusOffSequence, sizeof(kFocusOffSequence) - 1}},
    {kTrackPaste, {kPasteOffSequence, sizeof(kPasteOffSequence) - 1}},
    {kTrackMouse, {kMouseOffSequence, sizeof(kMouseOffSequence) - 1}},
};

constexpr size_t TrackingOffLongest()
{
    size_t cch = 0;
    for (const TrackingOff &off : kTrackingOff)
        cch += off.text.cch;
    return cch;
}
constexpr size_t kTrackingOffMaxChars = TrackingOffLongest();

// Writes the text that turns off every report in track to pchOut, which has
// room for kTrackingOffMaxChars, and returns its length. Copies by hand:
// signal handlers call it.
inline size_t ComposeTrackingOff(unsigned track, char *pchOut)
{
    size_t cch = 0;
    for (const TrackingOff &off : kTrackingOff) {
        if (!(track & off.track))
            continue;
        for (size_t i = 0; i < off.text.cch; i++)
            pchOut[cch++] = off.text.pch[i];
    }
    return cch;
}
