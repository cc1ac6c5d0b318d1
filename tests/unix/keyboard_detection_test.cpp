#include "console/unix/keyboard_detection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/unix/input_mode.h"

namespace {

TerminalReplies Replies(bool fKeyboardFlags, bool fWin32InputMode, uint32_t uWin32InputMode)
{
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
    for (const Case &c : kCases)
        EXPECT_EQ(KeyboardTrackingForReplies(Replies(c.fKeyboardFlags, c.fWin32InputMode, c.uWin32InputMode)),
                  c.track)
            << c.pszWhat;
}

// Feeds the input cut at ibCut; returns the number of the read (1 or 2) in
// which a reply was found, or 0.
int ReadFoundIn(const std::string &input, size_t ibCut)
{
    DeviceAttributesScan scan = {0};
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(input.data());
    if (ScanForDeviceAttributes(&scan, pb, ibCut))
        return 1;
    if (ScanForDeviceAttributes(&scan, pb + ibCut, input.size() - ibCut))
        return 2;
    return 0;
}

TEST(ScanForDeviceAttributes, FindsTheReplyAtEverySplit)
{
    struct Case {
        std::string input;
        size_t ibReplyEnd; // one past the reply's final byte; 0: none there
        const char *pszWhat;
    };
    const Case kCases[] = {
        {"\x1b[?62;22c", 9, "the reply alone"},
        {"ab\x1b[?0u\x1b[?9001;2$y\x1b[?1;2cxy", 25, "after the other answers and keys, before keys"},
        {"\x1b[<0;3;4M\x1b[?6c", 14, "after a mouse report"},
        {"\x1b\x1b[?c", 5, "after a lone Escape"},
        {"\x1b[>1;2;3c", 0, "secondary device attributes"},
        {"\x1b[62;22c", 0, "no private marker"},
        {"\x1b[?62;22", 0, "cut short"},
        {"\x1b[?62:1c", 0, "a sub-parameter: not this reply"},
        {"[?62c", 0, "no ESC"},
    };
    for (const Case &c : kCases) {
        for (size_t ibCut = 0; ibCut <= c.input.size(); ibCut++) {
            const int iRead = c.ibReplyEnd == 0 ? 0 : (ibCut >= c.ibReplyEnd ? 1 : 2);
            EXPECT_EQ(ReadFoundIn(c.input, ibCut), iRead) << c.pszWhat << ", cut at " << ibCut;
        }
    }
}

} // namespace
