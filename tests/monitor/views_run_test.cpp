// main's options and the run in each view, against the scripted console.
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/monitor_run.h"
#include "tests/monitor/fake_console.h"
#include "tests/support/profiles.h"
#include "tests/support/repeat.h"

namespace {

// Times differ from run to run: each becomes T.
std::string WithoutTimes(const std::string &text)
{
    // The three decimals are what tell a time from other numbers: the end of "repeat=1" also reads
    // "t=1", but with no point after it, it stays as it is. "t=0.125" becomes "t=T", the prefix
    // being put back through $1.
    static const std::regex kTimes("(t=|\"t_ms\":)[0-9]+\\.[0-9]{3}");
    return std::regex_replace(text, kTimes, "$1T");
}

// Each inner list is what one read returns, so the key and the mouse record share read 1, and the
// resize and focus records share read 2. The old mode 0x7 is one the monitor does not set itself,
// so seeing it again at the end proves a restore.
FakeConsoleScript ScriptWithRecords()
{
    FakeConsoleScript script;
    script.dwOldMode = 0x7;
    INPUT_RECORD focus = RecordOfType(FOCUS_EVENT);
    focus.Event.FocusEvent.bSetFocus = TRUE;
    script.batches = {{KeyRecord(TRUE), MouseRecord(1, 0)}, {ResizeRecord(100, 30), focus}};
    return script;
}

// When both options are given, the earlier one wins: "--help" before "--version" prints the usage,
// and the reverse order prints the version. An unknown "x" or a view option ahead of them changes
// nothing.
TEST(ViewsRun, HelpAndVersionLeaveTheConsoleAlone)
{
    const struct {
        std::vector<const char *> args;
        std::string start;
    } kCases[] = {
        {{"tamsel", "--help"}, "Usage: tamsel [--detail | --json]\n"},
        {{"tamsel", "--json", "--help", "--version"}, "Usage: tamsel [--detail | --json]\n"},
        {{"tamsel", "--version"}, "tamsel " TAMSEL_TEST_VERSION "\n"},
        {{"tamsel", "x", "--version", "--help"}, "tamsel " TAMSEL_TEST_VERSION "\n"},
    };
    for (const auto &c : kCases) {
        FakeRunResult run = RunMainOnFakeConsole(FakeConsoleScript{}, kTamselProfile, c.args);
        EXPECT_TRUE(run.fReturned);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.calls.empty()) << run.calls.size() << " console calls";
        // Just the opening is compared, so the rest of the usage can change without touching this
        // test. A shorter output makes substr return less and fails the comparison rather than
        // throwing.
        EXPECT_EQ(run.output.substr(0, c.start.size()), c.start);
    }
    FakeRunResult run =
        RunMainOnFakeConsole(FakeConsoleScript{}, kNoMouseProfile, {"tamsel_nomouse", "--version"});
    EXPECT_EQ(run.output, "tamsel_nomouse " TAMSEL_TEST_VERSION "\n");
    // A usage that cannot be written is no success.
    FakeConsoleScript closed;
    closed.fStdoutWritable = false;
    EXPECT_EQ(RunMainOnFakeConsole(closed, kTamselProfile, {"tamsel", "--help"}).status, 1);
}

// Options match by exact spelling: another case, a missing "--", an attached "=yes" or an empty
// argument all leave the default view running.
TEST(ViewsRun, OtherArgumentsAreIgnored)
{
    const FakeConsoleScript script = ScriptWithRecords();
    const FakeRunResult plain = RunMonitorOnFakeConsole(script, kTamselProfile);
    const std::vector<std::vector<const char *>> kArgs = {
        {"tamsel"}, {"tamsel", "-h"}, {"tamsel", "--JSON", "detail", "--"}, {"tamsel", "--help=yes", ""}};
    for (const auto &args : kArgs) {
        FakeRunResult run = RunMainOnFakeConsole(script, kTamselProfile, args);
        // The texts are compared without WithoutTimes, so this also requires that the default view
        // prints nothing that varies between runs. The argument count, different in each row,
        // names the failing one.
        EXPECT_EQ(run.output, plain.output) << args.size();
        EXPECT_EQ(run.calls.size(), plain.calls.size());
        EXPECT_EQ(run.status, 0);
    }
    // Of the two views the last one given counts.
    FakeRunResult run = RunMainOnFakeConsole(script, kTamselProfile, {"tamsel", "--detail", "--json"});
    // rfind with position 0 can match nowhere but at the start, which makes this a starts-with
    // test.
    EXPECT_EQ(run.output.rfind("{\"type\":\"start\",", 0), 0u);
}

// The expected text is built in step for both views from the same script, so a record added to
// ScriptWithRecords needs its line in both strings and a new count in both totals.
TEST(ViewsRun, WholeRunInEachView)
{
    const FakeConsoleScript script = ScriptWithRecords();
    // Ends at "read=" because the read number is the one part that differs between the key lines
    // once times are masked.
    const std::string kKeyDetail =
        "Key event: key pressed  vk=0x00 scan=0x00 char=U+0000 NUL state=0x0000 repeat=1 "
        "via=console t=T read=";
    std::string detail = "Old Mode 0x00000007\n"
                         "Mode 0x00000018 granted  console=console t=T\n" +
                         kKeyDetail + "1\n" +
                         "Mouse event: left button down  x=0 y=0 buttons=0x00000001(LEFT) flags=0x0000 "
                         "state=0x0000 via=console t=T read=1\n"
                         "Resize event  cols=100 rows=30 via=console t=T read=2\n"
                         "Console screen buffer is 100 columns by 30 rows.\n"
                         "Focus event: set  via=console t=T read=2\n";
    const std::string kKeyJson = "{\"type\":\"key\",\"line\":\"Key event: key pressed\",\"t_ms\":T,\"read\":";
    const std::string kKeyJsonRest =
        ",\"down\":true,\"vk\":0,\"scan\":0,\"char\":0,\"state\":0,\"repeat\":1,\"via\":\"console\"}\n";
    // JSON gives numbers in decimal where the detail view uses hex, so mode 0x18 is 24 here. The
    // resize's two printed lines become one string with an escaped newline, and the focus record
    // has a null line.
    std::string json =
        "{\"type\":\"start\",\"version\":\"" TAMSEL_TEST_VERSION "\",\"schema\":1,\"old_mode\":7,"
        "\"mode\":24,\"terminal\":{\"kind\":\"console\"}}\n" +
        kKeyJson + "1" + kKeyJsonRest +
        "{\"type\":\"mouse\",\"line\":\"Mouse event: left button down\",\"t_ms\":T,\"read\":1,"
        "\"x\":0,\"y\":0,\"buttons\":1,\"flags\":0,\"state\":0,\"via\":\"console\"}\n"
        "{\"type\":\"size\",\"line\":\"Resize event\\nConsole screen buffer is 100 columns by 30 "
        "rows.\",\"t_ms\":T,\"read\":2,\"cols\":100,\"rows\":30,\"via\":\"console\"}\n"
        "{\"type\":\"focus\",\"line\":null,\"t_ms\":T,\"read\":2,\"set\":true,\"via\":\"console\"}\n";
    // The two scripted batches take reads 1 and 2; after them each read up to 101 brings a single
    // key. That is 99 keys, and with the one from the first batch the total is 100.
    for (int iRead = 3; iRead <= 101; iRead++) {
        detail += kKeyDetail + std::to_string(iRead) + "\n";
        json += kKeyJson + std::to_string(iRead) + kKeyJsonRest;
    }
    detail += "Records: key 100, mouse 1, size 1, focus 1, menu 0  t=T read=101\n";
    json += "{\"type\":\"end\",\"records\":{\"key\":100,\"mouse\":1,\"size\":1,\"focus\":1,\"menu\":0}}\n";

    const struct {
        ReportView view;
        const std::string *pExpected;
    } kViews[] = {{ReportView::kDetail, &detail}, {ReportView::kJson, &json}};
    for (const auto &v : kViews) {
        FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile, v.view);
        EXPECT_TRUE(run.fReturned);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(WithoutTimes(run.output), *v.pExpected);
        // The mode is read back once set; the rest is the default run's order.
        ASSERT_EQ(run.calls.size(), 4u + 1 + 101 + 1);
        // The calls are checked by index, which the size assertion above makes valid: index 3
        // carries the new mode 0x18, index 4 reads it back, and the last of the 107 calls restores
        // 0x7.
        EXPECT_EQ(run.calls[4].kind, FakeCallKind::kGetConsoleMode);
        EXPECT_EQ(run.calls[3].dwValue, 0x18u);
        EXPECT_EQ(run.calls.back().kind, FakeCallKind::kSetConsoleMode);
        EXPECT_EQ(run.calls.back().dwValue, 0x7u);
    }
}

// In all three views a failure ends the run without a return, with status 1 and the same plain
// last line. The JSON view puts an error object directly before that line instead of replacing it.
TEST(ViewsRun, FailureLinesStayAndJsonSaysWhatFailed)
{
    const struct {
        const char *pszName;
        // A plain function pointer is enough because the lambdas capture nothing; each one spoils
        // a single setting of an otherwise default script.
        void (*pfnBreak)(FakeConsoleScript *);
        const char *pszLine;
        const char *pszJsonError;
    } kCases[] = {
        {"not a console", [](FakeConsoleScript *p) { p->fGetModeSucceeds = false; }, "GetConsoleMode\n",
         "{\"type\":\"error\",\"call\":\"GetConsoleMode\"}\n"},
        {"mode refused", [](FakeConsoleScript *p) { p->fSetNewModeSucceeds = false; }, "SetConsoleMode\n",
         "{\"type\":\"error\",\"call\":\"SetConsoleMode\"}\n"},
        {"input ended", [](FakeConsoleScript *p) { p->iFailingRead = 0; }, "ReadConsoleInput\n",
         "{\"type\":\"error\",\"call\":\"ReadConsoleInput\"}\n"},
        {"unknown record",
         [](FakeConsoleScript *p) {
             // The console's event types are the single bits 0x01 to 0x10, so 0x20 is the first
             // value that names none; the JSON error shows it as 32. A good key precedes it in the
             // same read.
             p->batches = {{KeyRecord(TRUE), RecordOfType(0x20)}};
         },
         "Unknown event type\n", "{\"type\":\"error\",\"event_type\":32}\n"},
    };
    for (const auto &c : kCases) {
        // A new script for each case keeps one case's failure from leaking into the next.
        FakeConsoleScript script;
        c.pfnBreak(&script);
        const FakeRunResult plain = RunMonitorOnFakeConsole(script, kTamselProfile);
        const FakeRunResult detail = RunMonitorOnFakeConsole(script, kTamselProfile, ReportView::kDetail);
        const FakeRunResult json = RunMonitorOnFakeConsole(script, kTamselProfile, ReportView::kJson);
        for (const FakeRunResult *pRun : {&plain, &detail, &json}) {
            EXPECT_FALSE(pRun->fReturned) << c.pszName;
            EXPECT_EQ(pRun->status, 1) << c.pszName;
            const std::string &out = pRun->output;
            // Without this check a short output would make the unsigned subtraction below wrap
            // round, and substr would throw instead of reporting a failed test.
            ASSERT_GE(out.size(), std::strlen(c.pszLine));
            EXPECT_EQ(out.substr(out.size() - std::strlen(c.pszLine)), c.pszLine) << c.pszName;
        }
        // Joining the two pieces proves that nothing is printed between the error object and the
        // plain line.
        const std::string tail = std::string(c.pszJsonError) + c.pszLine;
        ASSERT_GE(json.output.size(), tail.size());
        EXPECT_EQ(json.output.substr(json.output.size() - tail.size()), tail) << c.pszName;
        // What had been written by the time of the exit must already be the whole output, so the
        // error object cannot be left behind in a buffer.
        EXPECT_EQ(json.outputAtExit, json.output) << c.pszName;
    }
}

} // namespace
