// The detail and JSON views of single records, as exact text. Built twice:
// with the mouse reporter (tamsel) and without it (tamsel_nomouse).
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "monitor/record_views.h"
#include "tests/support/profiles.h"
#include "tests/support/record_builders.h"
#include "tests/support/stdout_capture.h"

namespace {

#ifdef TAMSEL_REPORT_MOUSE
// Builds console input records field by field, sends them through the detail and JSON writers, and
// compares what reaches standard output with exact text. The profile chosen here goes into each
// dispatch call, so one set of tests serves both builds, and only the mouse expectations differ. A
// table of records with their expected texts drives the two view tests through a helper that wraps
// one dispatch in a stdout capture. The other tests vary the facts about a record's origin, sweep
// the remaining event types, check the counters, and call the start, end and error writers
// directly.
const VariantProfile &kProfile = kTamselProfile;
#else
const VariantProfile &kProfile = kNoMouseProfile;
#endif

// Overwrites the six fields of the key event after KeyRecord has set the event type. dwState is
// passed through as raw bits, so a case can mix known and unknown ones: 0x00010000 with
// LEFT_ALT_PRESSED (0x0002) gives 0x10002, which the JSON view writes as 65538.
INPUT_RECORD Key(BOOL bDown, WORD wVk, WORD wScan, WCHAR wch, DWORD dwState, WORD wRepeat = 1)
{
    INPUT_RECORD ir = KeyRecord(bDown);
    ir.Event.KeyEvent.wVirtualKeyCode = wVk;
    ir.Event.KeyEvent.wVirtualScanCode = wScan;
    ir.Event.KeyEvent.uChar.UnicodeChar = wch;
    ir.Event.KeyEvent.dwControlKeyState = dwState;
    ir.Event.KeyEvent.wRepeatCount = wRepeat;
    return ir;
}

// On a wheel turn the high word of dwButtons is a signed delta and the low word still holds
// buttons. 0xff880000 has the high word 0xff88, which is -120 as a signed 16-bit number, with no
// button held; 0x00780001 is +120 with the left button.
INPUT_RECORD Mouse(SHORT x, SHORT y, DWORD dwButtons, DWORD dwFlags, DWORD dwState = 0)
{
    INPUT_RECORD ir = MouseRecord(dwButtons, dwFlags);
    ir.Event.MouseEvent.dwMousePosition = {x, y};
    ir.Event.MouseEvent.dwControlKeyState = dwState;
    return ir;
}

INPUT_RECORD Focus(BOOL bSet)
{
    INPUT_RECORD ir = RecordOfType(FOCUS_EVENT);
    ir.Event.FocusEvent.bSetFocus = bSet;
    return ir;
}

// The command is shown as eight hex digits in the detail view and in decimal in JSON, so 0x1234
// must come out as 0x00001234 and 4660.
INPUT_RECORD Menu(UINT uCommand)
{
    INPUT_RECORD ir = RecordOfType(MENU_EVENT);
    ir.Event.MenuEvent.dwCommandId = uCommand;
    return ir;
}

// With these flags false and no bytes, a view adds only the "console" name: the expected texts of
// the table have no bytes field and no synthesized field.
const InputRecordFacts kConsoleFacts = {"console", false, false, false, 0, {}};

struct ViewCase {
    const char *pszName;
    INPUT_RECORD ir;
    const char *pszDetail; // nullptr: nothing in this build
    // A nullptr skips the JSON check for the case. An empty string is different: it demands that
    // the view write nothing.
    const char *pszJson;
};

// In the build without the mouse reporter a mouse record writes nothing.
#ifndef TAMSEL_REPORT_MOUSE
const char kMouseNone[] = "";
#endif

// Each at read 7, 12.345 ms after the start, from a Windows console.
const ViewCase kCases[] = {
    {"letter down", Key(TRUE, 0x41, 0x1e, L'a', 0),
     "Key event: key pressed  vk=0x41(A) scan=0x1e char=U+0061 'a' state=0x0000 repeat=1 via=console "
     "t=12.345 read=7\n",
     "{\"type\":\"key\",\"line\":\"Key event: key pressed\",\"t_ms\":12.345,\"read\":7,\"down\":true,"
     "\"vk\":65,\"scan\":30,\"char\":97,\"state\":0,\"repeat\":1,\"via\":\"console\"}\n"},
    {"arrow up, enhanced", Key(FALSE, 0x26, 0x48, 0, ENHANCED_KEY),
     "Key event: key released  vk=0x26(UP) scan=0x48 char=U+0000 NUL state=0x0100(ENHANCED) repeat=1 "
     "via=console t=12.345 read=7\n",
     "{\"type\":\"key\",\"line\":\"Key event: key released\",\"t_ms\":12.345,\"read\":7,\"down\":false,"
     "\"vk\":38,\"scan\":72,\"char\":0,\"state\":256,\"repeat\":1,\"via\":\"console\"}\n"},
    {"shift alone", Key(TRUE, 0x10, 0x2a, 0, SHIFT_PRESSED),
     "Key event: key pressed  vk=0x10(SHIFT) scan=0x2a char=U+0000 NUL state=0x0010(SHIFT) repeat=1 "
     "via=console t=12.345 read=7\n",
     nullptr},
    {"Ctrl+Alt+Enter, held", Key(TRUE, 0x0d, 0x1c, L'\r', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED, 3),
     "Key event: key pressed  vk=0x0d(RETURN) scan=0x1c char=U+000D CR state=0x0009(LEFT_CTRL|RIGHT_ALT) "
     "repeat=3 via=console t=12.345 read=7\n",
     nullptr},
    {"space, every lock", Key(TRUE, 0x20, 0x39, L' ', CAPSLOCK_ON | NUMLOCK_ON | SCROLLLOCK_ON),
     "Key event: key pressed  vk=0x20(SPACE) scan=0x39 char=U+0020 ' ' state=0x00e0(CAPSLOCK|NUMLOCK|"
     "SCROLLLOCK) repeat=1 via=console t=12.345 read=7\n",
     nullptr},
    {"F12 and keypad 5 by rule", Key(TRUE, 0x7b, 0x58, 0, 0),
     "Key event: key pressed  vk=0x7b(F12) scan=0x58 char=U+0000 NUL state=0x0000 repeat=1 via=console "
     "t=12.345 read=7\n",
     nullptr},
    {"keypad 5", Key(TRUE, 0x65, 0x4c, L'5', NUMLOCK_ON),
     "Key event: key pressed  vk=0x65(NUMPAD5) scan=0x4c char=U+0035 '5' state=0x0020(NUMLOCK) repeat=1 "
     "via=console t=12.345 read=7\n",
     nullptr},
    // Beyond ASCII only the code is written; an unnamed key and an unknown
    // state bit show as hex.
    {"no name, beyond ASCII, unknown bit", Key(TRUE, 0xe9, 0, 0x00e9, 0x00010000 | LEFT_ALT_PRESSED),
     "Key event: key pressed  vk=0xe9 scan=0x00 char=U+00E9 state=0x10002(LEFT_ALT|0x10000) repeat=1 "
     "via=console t=12.345 read=7\n",
     "{\"type\":\"key\",\"line\":\"Key event: key pressed\",\"t_ms\":12.345,\"read\":7,\"down\":true,"
     "\"vk\":233,\"scan\":0,\"char\":233,\"state\":65538,\"repeat\":1,\"via\":\"console\"}\n"},
    {"escape and delete", Key(TRUE, 0x1b, 0x01, 0x1b, 0),
     "Key event: key pressed  vk=0x1b(ESCAPE) scan=0x01 char=U+001B ESC state=0x0000 repeat=1 via=console "
     "t=12.345 read=7\n",
     nullptr},
    {"delete", Key(TRUE, 0x2e, 0x53, 0x7f, 0),
     "Key event: key pressed  vk=0x2e(DELETE) scan=0x53 char=U+007F DEL state=0x0000 repeat=1 via=console "
     "t=12.345 read=7\n",
     nullptr},
#ifdef TAMSEL_REPORT_MOUSE
    {"left down", Mouse(10, 5, FROM_LEFT_1ST_BUTTON_PRESSED, 0),
     "Mouse event: left button down  x=10 y=5 buttons=0x00000001(LEFT) flags=0x0000 state=0x0000 "
     "via=console t=12.345 read=7\n",
     "{\"type\":\"mouse\",\"line\":\"Mouse event: left button down\",\"t_ms\":12.345,\"read\":7,\"x\":10,"
     "\"y\":5,\"buttons\":1,\"flags\":0,\"state\":0,\"via\":\"console\"}\n"},
    {"all up", Mouse(0, 0, 0, 0),
     "Mouse event: button up  x=0 y=0 buttons=0x00000000 flags=0x0000 state=0x0000 via=console t=12.345 "
     "read=7\n",
     nullptr},
    {"right double click", Mouse(79, 23, RIGHTMOST_BUTTON_PRESSED, DOUBLE_CLICK),
     "Mouse event: right button double click  x=79 y=23 buttons=0x00000002(RIGHT) "
     "flags=0x0002(DOUBLE_CLICK) state=0x0000 via=console t=12.345 read=7\n",
     nullptr},
    {"wheel toward the user", Mouse(3, 4, 0xff880000, MOUSE_WHEELED),
     "Mouse event: vertical mouse wheel  x=3 y=4 buttons=0xff880000(delta=-120) flags=0x0004(WHEELED) "
     "state=0x0000 via=console t=12.345 read=7\n",
     "{\"type\":\"mouse\",\"line\":\"Mouse event: vertical mouse wheel\",\"t_ms\":12.345,\"read\":7,"
     "\"x\":3,\"y\":4,\"buttons\":4287102976,\"flags\":4,\"state\":0,\"via\":\"console\"}\n"},
    {"horizontal wheel with Ctrl and the left button",
     Mouse(0, 0, 0x00780001, MOUSE_HWHEELED, LEFT_CTRL_PRESSED),
     "Mouse event: horizontal mouse wheel  x=0 y=0 buttons=0x00780001(LEFT|delta=+120) "
     "flags=0x0008(HWHEELED) state=0x0008(LEFT_CTRL) via=console t=12.345 read=7\n",
     nullptr},
    // Outside a wheel turn the high word is buttons like the rest.
    {"moved, two buttons and more", Mouse(1, 2, 0x00010005, MOUSE_MOVED),
     "Mouse event: mouse moved  x=1 y=2 buttons=0x00010005(LEFT|MIDDLE|0x10000) flags=0x0001(MOVED) "
     "state=0x0000 via=console t=12.345 read=7\n",
     nullptr},
    {"flags of two kinds", Mouse(1, 2, FROM_LEFT_3RD_BUTTON_PRESSED | FROM_LEFT_4TH_BUTTON_PRESSED, 3),
     "Mouse event: unknown  x=1 y=2 buttons=0x00000018(LEFT_3RD|LEFT_4TH) flags=0x0003(MOVED|DOUBLE_CLICK) "
     "state=0x0000 via=console t=12.345 read=7\n",
     nullptr},
#else
    {"left down", Mouse(10, 5, FROM_LEFT_1ST_BUTTON_PRESSED, 0), kMouseNone, kMouseNone},
    {"wheel", Mouse(3, 4, 0xff880000, MOUSE_WHEELED), kMouseNone, kMouseNone},
#endif
    {"buffer size", ResizeRecord(80, 25),
     "Resize event  cols=80 rows=25 via=console t=12.345 read=7\n"
     "Console screen buffer is 80 columns by 25 rows.\n",
     "{\"type\":\"size\",\"line\":\"Resize event\\nConsole screen buffer is 80 columns by 25 rows.\","
     "\"t_ms\":12.345,\"read\":7,\"cols\":80,\"rows\":25,\"via\":\"console\"}\n"},
    {"negative buffer size", ResizeRecord(-1, 32767),
     "Resize event  cols=-1 rows=32767 via=console t=12.345 read=7\n"
     "Console screen buffer is -1 columns by 32767 rows.\n",
     nullptr},
    {"focus set", Focus(TRUE), "Focus event: set  via=console t=12.345 read=7\n",
     "{\"type\":\"focus\",\"line\":null,\"t_ms\":12.345,\"read\":7,\"set\":true,\"via\":\"console\"}\n"},
    {"focus lost", Focus(FALSE), "Focus event: lost  via=console t=12.345 read=7\n",
     "{\"type\":\"focus\",\"line\":null,\"t_ms\":12.345,\"read\":7,\"set\":false,\"via\":\"console\"}\n"},
    {"menu", Menu(0x1234), "Menu event: command 0x00001234  via=console t=12.345 read=7\n",
     "{\"type\":\"menu\",\"line\":null,\"t_ms\":12.345,\"read\":7,\"command\":4660,\"via\":\"console\"}\n"},
};

// Runs one dispatch function on one record and returns what it printed. pFacts may be null, which
// the facts test uses, and pfAccepted may be left out when only the text matters.
std::string Written(bool (*pfnDispatch)(const INPUT_RECORD &, const VariantProfile &, const RecordPlace &,
                                        RecordCounts *),
                    const INPUT_RECORD &ir, const InputRecordFacts *pFacts, bool *pfAccepted = nullptr)
{
    // The dispatch needs somewhere to count, but these totals are dropped on return;
    // CountsOfEachKind checks them instead.
    RecordCounts counts = {};
    // The time and read number are fixed here and repeated as t=12.345 and read=7 in the expected
    // texts, so a change to either must be made in all of them.
    const RecordPlace place = {12.345, 7, pFacts};
    BeginStdoutCapture();
    // The result is held in a local because the capture has to be ended before the function
    // returns. An early return between the two capture calls would leave standard output captured
    // for the tests that follow.
    const bool fAccepted = pfnDispatch(ir, kProfile, place, &counts);
    if (pfAccepted != nullptr)
        *pfAccepted = fAccepted;
    return EndStdoutCapture();
}

// In the build without the mouse reporter, a mouse record must give empty text and still be
// accepted: passing over a record in silence is not the same as refusing its type.
TEST(RecordViews, EveryRecordInTheDetailView)
{
    for (const ViewCase &c : kCases) {
        // Starts false, so the check below passes only if the dispatch really returned true. It is
        // read in a statement of its own, after the call inside the comparison has finished.
        bool fAccepted = false;
        EXPECT_EQ(Written(DispatchInDetail, c.ir, &kConsoleFacts, &fAccepted), c.pszDetail) << c.pszName;
        EXPECT_TRUE(fAccepted) << c.pszName;
    }
}

TEST(RecordViews, EveryRecordInTheJsonView)
{
    for (const ViewCase &c : kCases) {
        // Must come before the comparison, since a null pointer cannot be compared as expected
        // text.
        if (c.pszJson == nullptr)
            continue;
        bool fAccepted = false;
        EXPECT_EQ(Written(DispatchInJson, c.ir, &kConsoleFacts, &fAccepted), c.pszJson) << c.pszName;
        EXPECT_TRUE(fAccepted) << c.pszName;
    }
}

// A terminal's record: its bytes (escaped text in the detail view, hex in
// JSON), cut where they are too long, and whether the layer made it; a
// console that cannot say how a record came says nothing.
TEST(RecordViews, FactsOfATerminalsRecord)
{
    // The five bytes are ESC [ < 0 ; and show both notations: \e[<0; in the detail view,
    // 1b5b3c303b in JSON.
    InputRecordFacts sgr = {"sgr-mouse", true, false, false, 5, {0x1b, 0x5b, 0x3c, 0x30, 0x3b}};
    // Every kind of byte the escaping tells apart, a space and UTF-8 among them.
    const InputRecordFacts mixed = {
        "text", true, false, false, 11, {'\r', '\n', '\t', '\\', ' ', 0x7f, 0x00, 0xc3, 0xa9, 'A', '='}};
    // Fills the byte array to its limit and sets every flag, so the detail view must add "..." and
    // "synthesized", and JSON must add bytes_cut, a field the uncut rows do not have.
    InputRecordFacts cut = {"csi", true, true, true, kMaxRecordFactBytes, {}};
    // The values run from 0xa0 to 0xaf and start again, so index 17 holds 0xa1. None is ASCII, so
    // each takes the \x form in the detail view and the expected text can be built by one plain
    // rule.
    for (size_t i = 0; i < kMaxRecordFactBytes; i++)
        cut.abBytes[i] = static_cast<BYTE>(0xa0 + i % 16);
    std::string cutHex, cutEscaped;
    for (size_t i = 0; i < kMaxRecordFactBytes; i++) {
        // Two hex digits and the terminator. A BYTE is never negative when promoted, so %02x
        // cannot give more than two digits.
        char szHex[3];
        std::snprintf(szHex, sizeof szHex, "%02x", cut.abBytes[i]);
        cutHex += szHex;
        // The std::string is needed for the + to join text; two character pointers cannot be
        // added.
        cutEscaped += std::string("\\x") + szHex;
    }
    // All zero, so the record has facts but no name for how it came. The views must then write the
    // same as for a null pointer.
    const InputRecordFacts unknown = {};
    const INPUT_RECORD ir = Key(TRUE, 0x41, 0x1e, L'a', 0);
    // Stops just before the place where the facts go. The detail view writes them between the
    // repeat count and the time.
    const std::string detailHead =
        "Key event: key pressed  vk=0x41(A) scan=0x1e char=U+0061 'a' state=0x0000 repeat=1";
    // Here the time and read number are already part of the head, because JSON writes the facts
    // last, just before the closing brace.
    const std::string jsonHead =
        "{\"type\":\"key\",\"line\":\"Key event: key pressed\",\"t_ms\":12.345,\"read\":7,"
        "\"down\":true,\"vk\":65,\"scan\":30,\"char\":97,\"state\":0,\"repeat\":1";
    const struct {
        // A pointer, so that a row can also stand for a record with no facts at all.
        const InputRecordFacts *pFacts;
        std::string detail, json;
    } kFacts[] = {
        {&sgr, " via=sgr-mouse bytes=\\e[<0;",
         ",\"via\":\"sgr-mouse\",\"bytes\":\"1b5b3c303b\",\"synthesized\":false"},
        {&mixed, " via=text bytes=\\r\\n\\t\\\\\\x20\\x7f\\x00\\xc3\\xa9A=",
         ",\"via\":\"text\",\"bytes\":\"0d0a095c207f00c3a9413d\",\"synthesized\":false"},
        {&cut, " via=csi bytes=" + cutEscaped + "... synthesized",
         ",\"via\":\"csi\",\"bytes\":\"" + cutHex + "\",\"bytes_cut\":true,\"synthesized\":true"},
        {&unknown, "", ""},
        {nullptr, "", ""},
    };
    for (const auto &f : kFacts) {
        // For the mixed row the detail view turns the space into \x20 and the two UTF-8 bytes into
        // \xc3\xa9 one by one, while 'A' and '=' stay as they are.
        EXPECT_EQ(Written(DispatchInDetail, ir, f.pFacts), detailHead + f.detail + " t=12.345 read=7\n");
        EXPECT_EQ(Written(DispatchInJson, ir, f.pFacts), jsonHead + f.json + "}\n");
    }
}

// Tries each 16-bit event type outside the five known ones on both views. None may be accepted,
// and none may print anything.
TEST(RecordViews, TypesAcceptedAsByTheDefaultView)
{
    // Collects the numbers of wrongly accepted types, so that one failed check at the end lists
    // them all.
    std::string accepted;
    RecordCounts counts = {};
    const RecordPlace place = {0, 1, nullptr};
    BeginStdoutCapture();
    // The counter is wider than the WORD it is cast to. A WORD would wrap from 0xffff to 0, and
    // the loop would never end.
    for (unsigned type = 0; type <= 0xffff; type++) {
        // The types are single bits, but they are compared as whole values: 0x0003, key and mouse
        // together, is not a known type and has to be refused.
        const bool fKnown =
            type == 0x0001 || type == 0x0002 || type == 0x0004 || type == 0x0008 || type == 0x0010;
        if (fKnown)
            continue;
        const INPUT_RECORD ir = RecordOfType(static_cast<WORD>(type));
        // If the detail view accepts a type, JSON is not tried for it, so the type is listed once
        // at most.
        if (DispatchInDetail(ir, kProfile, place, &counts) || DispatchInJson(ir, kProfile, place, &counts))
            accepted += " " + std::to_string(type);
    }
    EXPECT_EQ(EndStdoutCapture(), "") << "unaccepted types wrote output";
    EXPECT_EQ(accepted, "");
}

TEST(RecordViews, CountsOfEachKind)
{
    // Two key records, one mouse, one resize, two focus and one menu. Press and release both count
    // as keys, and focus set and lost both count as focus.
    const INPUT_RECORD kRecords[] = {Key(TRUE, 0x41, 0, L'a', 0),
                                     Key(FALSE, 0x41, 0, L'a', 0),
                                     Mouse(0, 0, 1, 0),
                                     ResizeRecord(1, 1),
                                     Focus(TRUE),
                                     Menu(1),
                                     Focus(FALSE)};
    for (auto pfnDispatch : {DispatchInDetail, DispatchInJson}) {
        // Zeroed for each view; totals carried over from the first would double those of the
        // second.
        RecordCounts counts = {};
        const RecordPlace place = {0, 1, nullptr};
        BeginStdoutCapture();
        for (const INPUT_RECORD &ir : kRecords)
            pfnDispatch(ir, kProfile, place, &counts);
        // The text is dropped here, as the other tests check it. The capture only keeps it out of
        // the test's own output, and it ends before the checks so that their messages are not
        // caught.
        EndStdoutCapture();
        EXPECT_EQ(counts.cKey, 2u);
        // Where the profile does not report the mouse, the mouse record must leave its counter at
        // zero.
        EXPECT_EQ(counts.cMouse, kProfile.reportMouse ? 1u : 0u);
        EXPECT_EQ(counts.cSize, 1u);
        EXPECT_EQ(counts.cFocus, 2u);
        EXPECT_EQ(counts.cMenu, 1u);
    }
}

TEST(RecordViews, StartAndEndLines)
{
    const RunStart kStarts[] = {
        {0x7, 0x18, {"terminal", "xterm-256color"}, 1.5},
        {0x1f7, 0x8, {"console", nullptr}, 0.25},
        {0, 0x18, {"terminal", "a \"b\"\x01\xc3\xa9"}, 0},
    };
    const char *const kDetail[] = {
        "Mode 0x00000018 granted  console=terminal term=xterm-256color t=1.500\n",
        "Mode 0x00000008 granted  console=console t=0.250\n",
        "Mode 0x00000018 granted  console=terminal term=a \"b\"??? t=0.000\n",
    };
    // The version is joined in as a neighbouring literal, so TAMSEL_TEST_VERSION has to be defined
    // as a quoted string. Unlike the detail line, this one carries the old mode and no time.
    const char *const kJson[] = {
        "{\"type\":\"start\",\"version\":\"" TAMSEL_TEST_VERSION "\",\"schema\":1,\"old_mode\":7,\"mode\":24,"
        "\"terminal\":{\"kind\":\"terminal\",\"term\":\"xterm-256color\"}}\n",
        "{\"type\":\"start\",\"version\":\"" TAMSEL_TEST_VERSION
        "\",\"schema\":1,\"old_mode\":503,\"mode\":8,"
        "\"terminal\":{\"kind\":\"console\"}}\n",
        "{\"type\":\"start\",\"version\":\"" TAMSEL_TEST_VERSION "\",\"schema\":1,\"old_mode\":0,\"mode\":24,"
        "\"terminal\":{\"kind\":\"terminal\",\"term\":\"a \\\"b\\\"\\u0001??\"}}\n",
    };
    // One index runs through three arrays but only kStarts sets the limit, so a new row there
    // needs a text in both kDetail and kJson at the same position.
    for (size_t i = 0; i < sizeof kStarts / sizeof kStarts[0]; i++) {
        BeginStdoutCapture();
        WriteDetailStart(kStarts[i]);
        EXPECT_EQ(EndStdoutCapture(), kDetail[i]);
        BeginStdoutCapture();
        WriteJsonStart(kStarts[i]);
        EXPECT_EQ(EndStdoutCapture(), kJson[i]);
    }

    // Five different numbers, so that two totals written in each other's place would show.
    const RecordCounts counts = {5, 4, 3, 2, 1};
    // One capture spans the four calls, so the comparison also checks that their lines come out
    // whole and in the order of the calls.
    BeginStdoutCapture();
    WriteDetailEnd(counts, 99.5, 101);
    WriteJsonEnd(counts);
    WriteJsonError(L"GetConsoleMode");
    // The type is written in decimal, so 0x20 appears as 32.
    WriteJsonUnknownRecord(0x20);
#ifdef TAMSEL_REPORT_MOUSE
    EXPECT_EQ(EndStdoutCapture(),
              "Records: key 5, mouse 4, size 3, focus 2, menu 1  t=99.500 read=101\n"
              "{\"type\":\"end\",\"records\":{\"key\":5,\"mouse\":4,\"size\":3,\"focus\":2,"
              "\"menu\":1}}\n"
              "{\"type\":\"error\",\"call\":\"GetConsoleMode\"}\n"
              "{\"type\":\"error\",\"event_type\":32}\n");
#else
    // The mouse total passed in is still 4, but this build must leave the mouse out of both end
    // lines altogether, not write it as zero.
    EXPECT_EQ(EndStdoutCapture(),
              "Records: key 5, size 3, focus 2, menu 1  t=99.500 read=101\n"
              "{\"type\":\"end\",\"records\":{\"key\":5,\"size\":3,\"focus\":2,\"menu\":1}}\n"
              "{\"type\":\"error\",\"call\":\"GetConsoleMode\"}\n"
              "{\"type\":\"error\",\"event_type\":32}\n");
#endif
}

} // namespace
