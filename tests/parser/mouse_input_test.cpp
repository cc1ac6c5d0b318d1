// Mouse reports in the SGR, X10/normal, 1005 and 1015 encodings: positions,
// held buttons across reports, wheels, modifiers and double clicks.
#include <gtest/gtest.h>

#include "tests/parser/parser_feed.h"
#include "tests/support/sgr_mouse.h"

namespace {

constexpr DWORD kLeft = FROM_LEFT_1ST_BUTTON_PRESSED;
constexpr DWORD kRight = RIGHTMOST_BUTTON_PRESSED;
constexpr DWORD kMiddle = FROM_LEFT_2ND_BUTTON_PRESSED;
// The wheel distance is the high word, here 0x0078 = 120. The low word stays free for the held
// buttons, which is why a row can expect kWheelPlus | kLeft.
constexpr DWORD kWheelPlus = 0x00780000;
// The high word 0xFF88 is -120 as a signed 16-bit number. Wheel down and wheel left use it, wheel
// up and wheel right the positive one.
constexpr DWORD kWheelMinus = 0xFF880000;

// Reports count cells from 1 and records from 0, so 10, 5 becomes 9, 4. The code adds 4 for Shift,
// 8 for Alt and 16 for Ctrl to the button: 30 is 16 + 8 + 4 + 2, the right button with all three.
// A record lists the buttons still down after the change, so releasing left while right is held
// leaves kRight.
TEST(MouseInput, SgrButtonsPressAndRelease)
{
    ExpectRows({
        {"left", Sgr(0, 10, 5, true) + Sgr(0, 10, 5, false), Mouse(9, 4, kLeft) + Mouse(9, 4, 0)},
        {"middle", Sgr(1, 1, 1, true) + Sgr(1, 1, 1, false), Mouse(0, 0, kMiddle) + Mouse(0, 0, 0)},
        {"right", Sgr(2, 80, 24, true) + Sgr(2, 80, 24, false), Mouse(79, 23, kRight) + Mouse(79, 23, 0)},
        {"button 8 (back)", Sgr(128, 3, 3, true) + Sgr(128, 3, 3, false),
         Mouse(2, 2, FROM_LEFT_3RD_BUTTON_PRESSED) + Mouse(2, 2, 0)},
        {"button 9 (forward)", Sgr(129, 3, 3, true) + Sgr(129, 3, 3, false),
         Mouse(2, 2, FROM_LEFT_4TH_BUTTON_PRESSED) + Mouse(2, 2, 0)},
        {"buttons held together",
         Sgr(0, 5, 5, true) + Sgr(2, 6, 5, true) + Sgr(0, 6, 5, false) + Sgr(2, 6, 5, false),
         Mouse(4, 4, kLeft) + Mouse(5, 4, kLeft | kRight) + Mouse(5, 4, kRight) + Mouse(5, 4, 0)},
        {"Shift+left", Sgr(4, 2, 2, true), Mouse(1, 1, kLeft, SHIFT_PRESSED)},
        {"Alt+left", Sgr(8, 2, 2, true), Mouse(1, 1, kLeft, LEFT_ALT_PRESSED)},
        {"Ctrl+left", Sgr(16, 2, 2, true), Mouse(1, 1, kLeft, LEFT_CTRL_PRESSED)},
        {"Ctrl+Alt+Shift+right", Sgr(30, 2, 2, true),
         Mouse(1, 1, kRight, SHIFT_PRESSED | LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED)},
        {"large coordinates", Sgr(0, 300, 200, true), Mouse(299, 199, kLeft)},
        {"coordinates past SHORT are clamped", Sgr(0, 65535, 40000, true), Mouse(32767, 32767, kLeft)},
        {"buttons 10 and 11 make no record", Sgr(130, 2, 2, true) + Sgr(131, 2, 2, true), {}},
    });
}

// Motion adds 32 to the code and the wheel 64: 34 is a drag with the right button, 35 motion with
// no button, 81 is 64 + 16 + 1, Ctrl with wheel down. In 31 the low two bits say no button and 4,
// 8 and 16 are all set, yet the move must show no modifiers. A move without a button must not drop
// one that is already held.
TEST(MouseInput, SgrMotionDragAndWheels)
{
    ExpectRows({
        {"motion, no button", Sgr(35, 7, 8, true), Mouse(6, 7, 0, 0, MOUSE_MOVED)},
        // urxvt's moves before any click: no button and no motion bit, and
        // every modifier bit though no key is held.
        {"urxvt move before a click", Sgr(31, 7, 8, true) + Sgr(31, 9, 8, true),
         Mouse(6, 7, 0, 0, MOUSE_MOVED) + Mouse(8, 7, 0, 0, MOUSE_MOVED)},
        {"no button, no motion bit, no modifier bits", Sgr(3, 2, 2, true), Mouse(1, 1, 0, 0, MOUSE_MOVED)},
        {"such a move keeps a held button", Sgr(0, 2, 2, true) + Sgr(31, 3, 2, true) + Sgr(0, 3, 2, false),
         Mouse(1, 1, kLeft) + Mouse(2, 1, kLeft, 0, MOUSE_MOVED) + Mouse(2, 1, 0)},
        {"drag", Sgr(0, 7, 8, true) + Sgr(32, 8, 8, true) + Sgr(0, 8, 8, false),
         Mouse(6, 7, kLeft) + Mouse(7, 7, kLeft, 0, MOUSE_MOVED) + Mouse(7, 7, 0)},
        {"drag whose press came before", Sgr(34, 8, 8, true), Mouse(7, 7, kRight, 0, MOUSE_MOVED)},
        {"hover while a button is held", Sgr(1, 3, 3, true) + Sgr(35, 4, 3, true),
         Mouse(2, 2, kMiddle) + Mouse(3, 2, kMiddle, 0, MOUSE_MOVED)},
        {"Ctrl+drag", Sgr(16, 10, 5, true) + Sgr(48, 11, 5, true),
         Mouse(9, 4, kLeft, LEFT_CTRL_PRESSED) + Mouse(10, 4, kLeft, LEFT_CTRL_PRESSED, MOUSE_MOVED)},
        {"wheel up", Sgr(64, 10, 5, true), Mouse(9, 4, kWheelPlus, 0, MOUSE_WHEELED)},
        {"wheel down", Sgr(65, 10, 5, true), Mouse(9, 4, kWheelMinus, 0, MOUSE_WHEELED)},
        {"wheel left (button 6)", Sgr(66, 10, 5, true), Mouse(9, 4, kWheelMinus, 0, MOUSE_HWHEELED)},
        {"wheel right (button 7)", Sgr(67, 10, 5, true), Mouse(9, 4, kWheelPlus, 0, MOUSE_HWHEELED)},
        {"Ctrl+wheel down", Sgr(81, 1, 1, true), Mouse(0, 0, kWheelMinus, LEFT_CTRL_PRESSED, MOUSE_WHEELED)},
        {"wheel keeps held buttons, holds nothing itself",
         Sgr(0, 1, 1, true) + Sgr(64, 1, 1, true) + Sgr(0, 1, 1, false) + Sgr(65, 1, 1, true),
         Mouse(0, 0, kLeft) + Mouse(0, 0, kWheelPlus | kLeft, 0, MOUSE_WHEELED) + Mouse(0, 0, 0) +
             Mouse(0, 0, kWheelMinus, 0, MOUSE_WHEELED)},
        {"a wheel release makes no record", Sgr(64, 1, 1, false), {}},
    });
}

// X10 sends each value plus 32 in one byte, so 223 is the last cell (223 + 32 = 255). The 1005
// form sends the same sum as a UTF-8 character: C3 A8 is U+00E8 = 232, less 32 is column 200,
// recorded as 199. The 1015 form is decimal and adds 32 to the button code only.
TEST(MouseInput, ByteEncodings)
{
    std::string pastRange = Csi("M") + " ";
    // Appended as single characters because a string literal converted to std::string would end at
    // its first NUL. A zero byte is expected to land one cell past the last nameable one, at 223.
    pastRange += '\0';
    pastRange += '\0';
    ExpectRows({
        {"X10 left press", X10(0, 10, 5), Mouse(9, 4, kLeft)},
        {"X10 release clears every button", X10(0, 10, 5) + X10(2, 10, 5) + X10(3, 10, 5),
         Mouse(9, 4, kLeft) + Mouse(9, 4, kLeft | kRight) + Mouse(9, 4, 0)},
        {"X10 middle", X10(1, 1, 1), Mouse(0, 0, kMiddle)},
        {"X10 drag", X10(0, 1, 1) + X10(32, 2, 1), Mouse(0, 0, kLeft) + Mouse(1, 0, kLeft, 0, MOUSE_MOVED)},
        {"X10 wheel down with Shift", X10(69, 4, 4), Mouse(3, 3, kWheelMinus, SHIFT_PRESSED, MOUSE_WHEELED)},
        {"X10 last cell the bytes can name", X10(0, 223, 223), Mouse(222, 222, kLeft)},
        {"X10 zero byte: past the range", pastRange, Mouse(223, 223, kLeft)},
        {"X10 raw byte that is not UTF-8", X10(0, 100, 1), Mouse(99, 0, kLeft)},
        {"1005 two-byte coordinate",
         Csi("M") + " \xc3\xa8"
                    "%",
         Mouse(199, 4, kLeft)},
        {"1005 both coordinates", Csi("M") + "#\xc4\x80\xd0\x80", Mouse(223, 991, 0)},
        {"1015 press", Csi("32;10;5M"), Mouse(9, 4, kLeft)},
        {"1015 release", Csi("34;10;5M") + Csi("35;10;5M"), Mouse(9, 4, kRight) + Mouse(9, 4, 0)},
        {"1015 wheel up", Csi("96;300;2M"), Mouse(299, 1, kWheelPlus, 0, MOUSE_WHEELED)},
        {"X10 report then a key", X10(0, 2, 2) + "q", Mouse(1, 1, kLeft) + Char('q')},
    });
}

// The caller keeps the state between calls, so held buttons and the last click carry over. One
// time covers every report in the bytes.
Records FeedAt(InputParserState *pState, const std::string &bytes, uint32_t msNow)
{
    return FeedChunks(pState, {bytes}, msNow);
}

// The presses at 1000 and 1200 pair up. The third comes only 100 ms after the second, so time
// alone would make it another double click.
TEST(MouseInput, SecondPressOfTheSameButtonOnTheSameCellIsADoubleClick)
{
    InputParserState state;
    InitInputParser(&state);
    EXPECT_EQ(FeedAt(&state, Sgr(0, 4, 4, true), 1000), Mouse(3, 3, kLeft));
    EXPECT_EQ(FeedAt(&state, Sgr(0, 4, 4, false), 1080), Mouse(3, 3, 0));
    EXPECT_EQ(FeedAt(&state, Sgr(0, 4, 4, true), 1200), Mouse(3, 3, kLeft, 0, DOUBLE_CLICK));
    EXPECT_EQ(FeedAt(&state, Sgr(0, 4, 4, false), 1250), Mouse(3, 3, 0));
    // The tracker starts over, so a third click is a plain press.
    EXPECT_EQ(FeedAt(&state, Sgr(0, 4, 4, true), 1300), Mouse(3, 3, kLeft));
}

// Each row changes one thing about the second press. The time limit is inclusive: 500 ms still
// counts, 501 does not. The encoding does not matter, so an SGR click followed by an X10 press is
// a pair.
TEST(MouseInput, DoubleClickNeedsSameButtonCellAndTime)
{
    struct Case {
        const char *pszName;
        std::string second;
        uint32_t msSecond;
        DWORD dwFlags;
    };
    const uint32_t msFirst = 5000;
    const Case rgCases[] = {
        {"500 ms later", Sgr(0, 4, 4, true), msFirst + 500, DOUBLE_CLICK},
        {"501 ms later", Sgr(0, 4, 4, true), msFirst + 501, 0},
        {"next cell", Sgr(0, 5, 4, true), msFirst + 10, 0},
        {"next row", Sgr(0, 4, 5, true), msFirst + 10, 0},
        {"other button", Sgr(2, 4, 4, true), msFirst + 10, 0},
        {"X10 encoding", X10(0, 4, 4), msFirst + 10, DOUBLE_CLICK},
    };
    for (const Case &c : rgCases) {
        SCOPED_TRACE(c.pszName);
        // A fresh state for each case, or a click from the case before could pair with this one's
        // first press.
        InputParserState state;
        InitInputParser(&state);
        FeedAt(&state, Sgr(0, 4, 4, true), msFirst);
        FeedAt(&state, Sgr(0, 4, 4, false), msFirst);
        const Records second = FeedAt(&state, c.second, c.msSecond);
        // Stops the test before second[0] is read from an empty list.
        ASSERT_EQ(second.size(), 1u);
        EXPECT_NE(second[0].find("flags=" + std::to_string(c.dwFlags)), std::string::npos) << second[0];
    }
}

// From 0xFFFFFF00 to 0x00000010 is 0x110 = 272 ms in unsigned 32-bit arithmetic, within the limit
// although the later time is the smaller number.
TEST(MouseInput, DoubleClickAcrossClockWrap)
{
    InputParserState state;
    InitInputParser(&state);
    FeedAt(&state, Sgr(0, 1, 1, true), 0xFFFFFF00u);
    FeedAt(&state, Sgr(0, 1, 1, false), 0xFFFFFF80u);
    EXPECT_EQ(FeedAt(&state, Sgr(0, 1, 1, true), 0x00000010u), Mouse(0, 0, kLeft, 0, DOUBLE_CLICK));
}

// The two left presses are 100 ms apart on one cell and would pair, but the right press between
// them replaces the remembered click.
TEST(MouseInput, ClickAfterAnInterveningPressIsPlain)
{
    InputParserState state;
    InitInputParser(&state);
    FeedAt(&state, Sgr(0, 1, 1, true) + Sgr(0, 1, 1, false), 100);
    FeedAt(&state, Sgr(2, 1, 1, true) + Sgr(2, 1, 1, false), 150);
    EXPECT_EQ(FeedAt(&state, Sgr(0, 1, 1, true), 200), Mouse(0, 0, kLeft));
}

} // namespace
