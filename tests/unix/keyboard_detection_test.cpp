/*
 * Runs a table of terminal replies through KeyboardTrackingForReplies: win32-input-mode is picked
 * where it is known and off, else the kitty flags if reported, else nothing.
 */
#include "console/unix/keyboard_detection.h"

#include <gtest/gtest.h>

#include "console/unix/input_mode.h"

namespace {

TerminalReplies Replies(bool fKeyboardFlags, bool fWin32InputMode, uint32_t uWin32InputMode)
{
    // Zeroed first, so a reply field not set below reads as absent.
    TerminalReplies replies{};
    replies.fDeviceAttributes = true;
    replies.fKeyboardFlags = fKeyboardFlags;
    replies.fWin32InputMode = fWin32InputMode;
    replies.uWin32InputMode = uWin32InputMode;
    return replies;
}

TEST(KeyboardTrackingForReplies, Win32InputModeWhenKnownAndOffThenKittyThenNone)
{
    struct Case {
        bool fKeyboardFlags;
        bool fWin32InputMode;
        uint32_t uWin32InputMode;
        unsigned track;
        const char *pszWhat;
    };
    // A mode that is on for good rules out kitty as well: with kitty flags reported,
    // kModePermanentlySet still gives 0, while kModeNotRecognized and kModePermanentlyReset give
    // kTrackKittyKeyboard.
    const Case kCases[] = {
        {false, false, 0, 0, "device attributes only: a legacy terminal"},
        {false, true, kModeNotRecognized, 0, "DECRQM known, the mode not"},
        {false, true, kModePermanentlyReset, 0, "the mode off for good"},
        {false, true, kModeReset, kTrackWin32Input, "the mode known and off"},
        {true, true, kModeReset, kTrackWin32Input, "both: win32-input-mode first"},
        {false, true, kModeSet, 0, "on already: left as found"},
        {true, true, kModePermanentlySet, 0, "on for good: no kitty flags on top"},
        {true, false, 0, kTrackKittyKeyboard, "kitty flags, no DECRQM"},
        {true, true, kModeNotRecognized, kTrackKittyKeyboard, "kitty flags, the mode not known"},
        {true, true, kModePermanentlyReset, kTrackKittyKeyboard, "kitty flags, the mode off for good"},
        {false, true, 7, 0, "a state no terminal should give"},
    };
    // EXPECT_EQ lets the later rows run after a mismatch, and pszWhat tells which row failed.
    for (const Case &c : kCases)
        EXPECT_EQ(KeyboardTrackingForReplies(Replies(c.fKeyboardFlags, c.fWin32InputMode, c.uWin32InputMode)),
                  c.track)
            << c.pszWhat;
}

} // namespace
