// Reports of single records, as exact text. Built twice: with the mouse
// reporter (tamsel) and without it (tamsel_nomouse).
#include <string>

#include <gtest/gtest.h>

#include "monitor/event_reports.h"
#include "tests/support/profiles.h"
#include "tests/support/record_builders.h"
#include "tests/support/stdout_capture.h"

namespace {

// What one dispatch did: its return value and the exact text it wrote.
struct Dispatched {
    bool fAccepted;
    std::string text;
};

// The capture spans just the one call, so the text holds nothing from other records.
Dispatched Dispatch(const INPUT_RECORD &ir, const VariantProfile &profile)
{
    BeginStdoutCapture();
    bool fAccepted = DispatchInputRecord(ir, profile);
    return {fAccepted, EndStdoutCapture()};
}

// One record with its expected text under each profile; an empty text means accepted in silence.
struct ReportCase {
    const char *pszName;
    INPUT_RECORD ir;
    const char *pszTamsel;  // text under tamsel's profile
    const char *pszNoMouse; // text under tamsel_nomouse's profile
};

// Has to stand above the table, which keeps c_str() pointers into it: the string must be built
// first and live as long as the rows.
const std::string kResize80x25 = "Resize event\nConsole screen buffer is 80 columns by 25 rows.\n";

// MouseRecord takes the button state, then the event flags. State 3 is left and right together,
// which matches no single button and so reads "button down"; flags 3 are a move and a double click
// at once and read "unknown".
const ReportCase kReportCases[] = {
    {"key down", KeyRecord(1), "Key event: key pressed\n", "Key event: key pressed\n"},
    {"key up", KeyRecord(0), "Key event: key released\n", "Key event: key released\n"},
    {"left down", MouseRecord(1, 0), "Mouse event: left button down\n", ""},
    {"middle down", MouseRecord(4, 0), "Mouse event: middle button down\n", ""},
    {"right down", MouseRecord(2, 0), "Mouse event: right button down\n", ""},
    {"all up", MouseRecord(0, 0), "Mouse event: button up\n", ""},
    {"two buttons down", MouseRecord(3, 0), "Mouse event: button down\n", ""},
    {"left double click", MouseRecord(1, 2), "Mouse event: left button double click\n", ""},
    {"no button double click", MouseRecord(0, 2), "Mouse event: button double click\n", ""},
    {"moved", MouseRecord(0, 1), "Mouse event: mouse moved\n", ""},
    {"vertical wheel", MouseRecord(0, 4), "Mouse event: vertical mouse wheel\n", ""},
    {"horizontal wheel", MouseRecord(0, 8), "Mouse event: horizontal mouse wheel\n", ""},
    {"moved and double click", MouseRecord(0, 3), "Mouse event: unknown\n", ""},
    {"resize 80 by 25", ResizeRecord(80, 25), kResize80x25.c_str(), kResize80x25.c_str()},
    {"menu", RecordOfType(MENU_EVENT), "", ""},
    {"focus", RecordOfType(FOCUS_EVENT), "", ""},
};

// Every row of the table under one profile, against the row's text for it.
void ExpectEveryRecord(const VariantProfile &profile, const char *ReportCase::*pExpected)
{
    // pExpected picks the column of the row to compare with, so one loop serves both profiles.
    for (const ReportCase &rc : kReportCases) {
        Dispatched d = Dispatch(rc.ir, profile);
        EXPECT_TRUE(d.fAccepted) << rc.pszName;
        EXPECT_EQ(d.text, rc.*pExpected) << rc.pszName;
    }
}

#ifdef TAMSEL_REPORT_MOUSE

TEST(EventReports, EveryRecordUnderTamsel)
{
    ExpectEveryRecord(kTamselProfile, &ReportCase::pszTamsel);
}

// The button is named only when the whole state equals one button's value; testing single bits
// would call state 3 a left button.
TEST(EventReports, AnyNonZeroStateWithoutAWholeButtonValueIsButtonDown)
{
    // 3, 5, 6 and 7 combine the three named buttons, 8 and 16 are further buttons, and 0x00780001
    // is the left button with bits in the high word.
    const DWORD kStates[] = {3, 5, 6, 7, 8, 16, 0x00010000, 0x00780001, 0xffffffff};
    for (DWORD dwState : kStates) {
        EXPECT_EQ(Dispatch(MouseRecord(dwState, 0), kTamselProfile).text, "Mouse event: button down\n")
            << "state " << dwState;
        EXPECT_EQ(Dispatch(MouseRecord(dwState, 2), kTamselProfile).text,
                  "Mouse event: button double click\n")
            << "state " << dwState;
    }
}

// For moves and wheels the flags alone decide the text.
TEST(EventReports, MovesAndWheelsIgnoreTheButtonState)
{
    // Wheel records carry the signed delta in the high word.
    const DWORD kStates[] = {0, 1, 2, 4, 0x00780000, 0xff880000, 0x00780001, 0xffffffff};
    // 0x00780000 is a delta of 120 and 0xff880000 one of -120; both give the same line, as the
    // direction is not reported.
    for (DWORD dwState : kStates) {
        EXPECT_EQ(Dispatch(MouseRecord(dwState, 1), kTamselProfile).text, "Mouse event: mouse moved\n");
        EXPECT_EQ(Dispatch(MouseRecord(dwState, 4), kTamselProfile).text,
                  "Mouse event: vertical mouse wheel\n");
        EXPECT_EQ(Dispatch(MouseRecord(dwState, 8), kTamselProfile).text,
                  "Mouse event: horizontal mouse wheel\n");
    }
}

// Flags are compared as a whole too: 5 holds the move and the vertical wheel and must not pass for
// either.
TEST(EventReports, FlagsWithSeveralBitsOrUnknownBitsAreUnknown)
{
    const DWORD kFlags[] = {3, 5, 6, 7, 9, 10, 12, 15, 16, 0x80000000, 0xffffffff};
    for (DWORD dwFlags : kFlags) {
        // A left-button state must not lead to a button text either.
        EXPECT_EQ(Dispatch(MouseRecord(1, dwFlags), kTamselProfile).text, "Mouse event: unknown\n")
            << "flags " << dwFlags;
    }
}

#endif // TAMSEL_REPORT_MOUSE

// Stands outside the #ifdef and so runs in both builds: mouse records must stay silent whether the
// reporter is absent or only switched off by the profile.
TEST(EventReports, EveryRecordUnderNoMouse)
{
    ExpectEveryRecord(kNoMouseProfile, &ReportCase::pszNoMouse);
}

// BOOL is a signed int, so -1 and 0x80000000 are negative; a test against TRUE or for a value
// above zero would take them for releases.
TEST(EventReports, AnyNonZeroKeyDownIsAPress)
{
    const BOOL kDowns[] = {1, 2, 0x100, -1, static_cast<BOOL>(0x80000000u)};
    for (BOOL bDown : kDowns)
        EXPECT_EQ(Dispatch(KeyRecord(bDown), kNoMouseProfile).text, "Key event: key pressed\n") << bDown;
}

// The extremes of SHORT show that the sizes are printed with their sign: 0xffff comes out as -1,
// not 65535.
TEST(EventReports, BufferSizesAreSignedSixteenBitValues)
{
    struct {
        SHORT x, y;
        const char *pszLine;
    } const kSizes[] = {
        {static_cast<SHORT>(0xffff), 25, "Console screen buffer is -1 columns by 25 rows.\n"},
        {0, 0, "Console screen buffer is 0 columns by 0 rows.\n"},
        {-32768, 32767, "Console screen buffer is -32768 columns by 32767 rows.\n"},
    };
    for (const auto &size : kSizes) {
        EXPECT_EQ(Dispatch(ResizeRecord(size.x, size.y), kNoMouseProfile).text,
                  std::string("Resize event\n") + size.pszLine);
    }
}

TEST(EventReports, OnlyTheFiveKnownTypesAreAccepted)
{
    // Unaccepted types write nothing; the caller reports them.
    const VariantProfile *kProfiles[] = {
#ifdef TAMSEL_REPORT_MOUSE
        &kTamselProfile,
#endif
        &kNoMouseProfile};
    for (const VariantProfile *pProfile : kProfiles) {
        std::string unexpected;
        // One capture covers the whole sweep. Accepted types are gathered in a string and checked
        // after it ends, since a failure message printed inside the loop would land in the
        // captured text.
        BeginStdoutCapture();
        // The counter is wider than WORD on purpose: a 16-bit one would wrap from 0xffff to 0 and
        // never leave the loop.
        for (unsigned type = 0; type <= 0xffff; type++) {
            bool fKnown =
                type == 0x0001 || type == 0x0002 || type == 0x0004 || type == 0x0008 || type == 0x0010;
            if (fKnown)
                continue;
            if (DispatchInputRecord(RecordOfType(static_cast<WORD>(type)), *pProfile))
                unexpected += " " + std::to_string(type);
        }
        std::string text = EndStdoutCapture();
        EXPECT_EQ(unexpected, "") << "accepted types";
        EXPECT_EQ(text, "") << "unaccepted types wrote output";

        // The other half of the rule: the types skipped above must each be accepted, under either
        // profile.
        const WORD kKnown[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010};
        for (WORD type : kKnown)
            EXPECT_TRUE(Dispatch(RecordOfType(type), *pProfile).fAccepted) << type;
    }
}

} // namespace
