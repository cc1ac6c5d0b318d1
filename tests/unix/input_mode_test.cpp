/*
 * Checks the conversions between a console input mode and terminal settings, in both directions,
 * then the choice of tracking for a mode and the sequences that turn tracking off. The settings
 * are termios values built in memory, so no terminal is opened or changed. Most conversions start
 * from FoundCookedTermios and compare the result with it, to tell what the mode governs from what
 * must be carried over.
 */
#include "console/unix/input_mode.h"
#include "console/unix/tracking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A cooked terminal with settings of its own, so that anything not governed
// by the mode word is seen to stay as found.
termios FoundCookedTermios()
{
    termios tio;
    std::memset(&tio, 0, sizeof(tio));
    tio.c_iflag = ICRNL | IXON | IXOFF | IUTF8 | BRKINT | INLCR;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_cflag = CS8 | CREAD;
    tio.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    // These three differ from what raw input sets (VMIN 1, VTIME 0) and from the usual Ctrl+C, so
    // a test can tell a value left as found from one written anew.
    tio.c_cc[VINTR] = 0x07;
    tio.c_cc[VMIN] = 5;
    tio.c_cc[VTIME] = 3;
    return tio;
}

// Two rules are tested: no bit above 0x03FF is accepted, and echo (0x0004) needs line input
// (0x0002).
TEST(InputModeAcceptance, RefusesUnknownBitsAndEchoWithoutLineInput)
{
    struct Case {
        DWORD dwMode;
        bool fAccepted;
    };
    // 0x03FB is 0x03FF without echo and passes; 0x03FD is 0x03FF without line input, still has
    // echo, and is refused. 0x0418 is the good mode 0x0018 spoilt by the unknown bit 0x0400.
    const Case kCases[] = {
        {0x0000, true},  {0x0018, true},                  // tamsel
        {0x0008, true},                                   // tamsel_nomouse
        {0x0007, true},  {0x0006, true},  {0x01F7, true}, // a new Windows console
        {0x03FF, true},                                   // every known bit
        {0x03FB, true},                                   // every known bit but echo
        {0x0004, false},                                  // echo alone
        {0x0005, false},                                  // echo with processed input, still no line input
        {0x03FD, false},                                  // every bit but line input
        {0x0400, false}, {0x0418, false}, {0x80000000u, false},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(IsInputModeAccepted(c.dwMode), c.fAccepted) << std::hex << c.dwMode;
}

TEST(InputModeFromTermios, ReadsTheThreeTerminalBits)
{
    struct Case {
        tcflag_t lflag;
        DWORD dwMode;
    };
    // ISIG reads as 1, ICANON as 2 and ECHO as 4, so ISIG with ICANON gives 3. The last row holds
    // local flags that have no mode bit and must add nothing.
    const Case kCases[] = {
        {ISIG | ICANON | ECHO | IEXTEN | ECHOE, 0x0007},
        {ISIG | ICANON, 0x0003},
        {ICANON | ECHO, 0x0006},
        {ECHO, 0x0004},
        {ISIG, 0x0001},
        {IEXTEN | ECHONL | ECHOE, 0x0000},
    };
    for (const Case &c : kCases) {
        termios tio = FoundCookedTermios();
        // The whole field is replaced, so none of the found terminal's own flags can reach the
        // result.
        tio.c_lflag = c.lflag;
        EXPECT_EQ(InputModeFromTermios(tio), c.dwMode) << std::hex << c.lflag;
    }
}

TEST(TermiosForInputMode, RawInputWithoutLineInput)
{
    const termios tioFound = FoundCookedTermios();
    const termios tio = TermiosForInputMode(tioFound, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);

    EXPECT_EQ(tio.c_lflag & (ISIG | ICANON | ECHO | ECHONL | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON), 0u);
    // With VMIN 1 and VTIME 0 a read waits for at least one byte, with no time limit, and then
    // returns what is there.
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    // Output processing, the character size, UTF-8 input and the echo
    // details stay as found, as do the control characters.
    EXPECT_EQ(tio.c_oflag, tioFound.c_oflag);
    EXPECT_EQ(tio.c_cflag, tioFound.c_cflag);
    EXPECT_EQ(tio.c_iflag & (IUTF8 | IXOFF), tioFound.c_iflag & (IUTF8 | IXOFF));
    EXPECT_EQ(tio.c_lflag & (ECHOE | ECHOK | ECHOCTL | ECHOKE),
              tioFound.c_lflag & (ECHOE | ECHOK | ECHOCTL | ECHOKE));
    EXPECT_EQ(tio.c_cc[VINTR], 0x07);
}

// ISIG works without ICANON, so the interrupt character still raises its signal while the other
// keys arrive unedited and without echo.
TEST(TermiosForInputMode, ProcessedInputKeepsSignalsInRawInput)
{
    const termios tio = TermiosForInputMode(FoundCookedTermios(), ENABLE_PROCESSED_INPUT);
    EXPECT_NE(tio.c_lflag & ISIG, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u);
}

TEST(TermiosForInputMode, LineInputLeavesTheInputSettingsAsFound)
{
    const termios tioFound = FoundCookedTermios();
    const termios tio = TermiosForInputMode(tioFound, ENABLE_LINE_INPUT);
    // The mode asks for line input alone, so the signal and echo flags that were found on are
    // cleared. ICANON, IEXTEN and the echo details stay.
    EXPECT_EQ(tio.c_lflag, tioFound.c_lflag & ~(ISIG | ECHO));
    EXPECT_EQ(tio.c_iflag, tioFound.c_iflag);
    // The found 5 and 3 stay, because the raw values 1 and 0 belong only to input without line
    // input.
    EXPECT_EQ(tio.c_cc[VMIN], 5);
    EXPECT_EQ(tio.c_cc[VTIME], 3);
}

TEST(TermiosForInputMode, EveryAcceptedModeReadsBackAsItsTerminalBits)
{
    termios tioRawFound = FoundCookedTermios();
    // Starting with no local flags shows that the conversion turns on the flags a mode needs. The
    // cooked start shows the opposite, that it turns off those the mode lacks.
    tioRawFound.c_lflag = 0;
    for (const termios &tioFound : {FoundCookedTermios(), tioRawFound}) {
        for (DWORD dwMode = 0; dwMode <= kKnownInputModeBits; dwMode++) {
            if (!IsInputModeAccepted(dwMode))
                continue;
            // Window and mouse input have no flag in termios, so only the bits in kTermiosModeBits
            // can make the round trip; the rest are masked off before comparing.
            EXPECT_EQ(InputModeFromTermios(TermiosForInputMode(tioFound, dwMode)), dwMode & kTermiosModeBits)
                << std::hex << dwMode;
        }
    }
}

// tcsetattr may report success when it made only some of the changes, so settings have to be read
// back and compared with those wanted.
TEST(IsTermiosApplied, SeesAChangeThatDidNotTake)
{
    const termios tioWanted = TermiosForInputMode(FoundCookedTermios(), ENABLE_WINDOW_INPUT);
    EXPECT_TRUE(IsTermiosApplied(tioWanted, tioWanted));

    termios tioRead = tioWanted;
    tioRead.c_lflag |= ICANON;
    EXPECT_FALSE(IsTermiosApplied(tioWanted, tioRead));
    // Each case starts again from the wanted settings, so that a single field differs and the
    // refusal can come from that field only.
    tioRead = tioWanted;
    tioRead.c_iflag |= IXON;
    EXPECT_FALSE(IsTermiosApplied(tioWanted, tioRead));
    tioRead = tioWanted;
    // VMIN was wanted as 1, so a difference in the control characters must be noticed as well as
    // one in the flags.
    tioRead.c_cc[VMIN] = 0;
    EXPECT_FALSE(IsTermiosApplied(tioWanted, tioRead));
}

TEST(TrackingForInputMode, MouseWithItsBitFocusAndPasteWheneverInputIsRaw)
{
    EXPECT_EQ(TrackingForInputMode(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT),
              kTrackMouse | kTrackFocus | kTrackPaste);
    EXPECT_EQ(TrackingForInputMode(ENABLE_WINDOW_INPUT), kTrackFocus | kTrackPaste);
    EXPECT_EQ(TrackingForInputMode(0), kTrackFocus | kTrackPaste);
    // Line input switches all tracking off, even with the mouse bit set. 0x01F7 contains both bits
    // and gives 0 for the same reason.
    EXPECT_EQ(TrackingForInputMode(ENABLE_LINE_INPUT | ENABLE_MOUSE_INPUT), 0u);
    EXPECT_EQ(TrackingForInputMode(0x01F7), 0u);
}

TEST(ComposeTrackingOff, TurnsOffWhatIsOnInTheReverseOrder)
{
    struct Case {
        unsigned track;
        const char *pszOff;
    };
    // Taken together the rows fix the order: kitty keyboard, win32 input, focus, paste, then the
    // mouse modes from 1006 down to 1000. What is not on is left out, and nothing on gives an
    // empty text.
    const Case kCases[] = {
        {0, ""},
        {kTrackFocus, "\x1b[?1004l"},
        {kTrackMouse | kTrackFocus, "\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"},
        {kTrackFocus | kTrackKittyKeyboard, "\x1b[<u\x1b[?1004l"},
        {kTrackFocus | kTrackWin32Input, "\x1b[?9001l\x1b[?1004l"},
        {kTrackFocus | kTrackPaste, "\x1b[?1004l\x1b[?2004l"},
        {kTrackMouse | kTrackFocus | kTrackPaste | kTrackWin32Input | kTrackKittyKeyboard,
         "\x1b[<u\x1b[?9001l\x1b[?1004l\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"},
    };
    for (const Case &c : kCases) {
        char ach[kTrackingOffMaxChars];
        const size_t cch = ComposeTrackingOff(c.track, ach);
        // The text is built from the returned length, so the test does not depend on a terminating
        // zero.
        EXPECT_EQ(std::string(ach, cch), c.pszOff) << std::hex << c.track;
    }
}

} // namespace
