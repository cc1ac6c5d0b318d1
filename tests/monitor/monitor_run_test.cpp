// The run of main against the scripted console: calls, mode words, reads,
// failure lines, restoring calls and exit status.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "monitor/monitor_run.h"
#include "tests/monitor/fake_console.h"
#include "tests/support/profiles.h"
#include "tests/support/repeat.h"

namespace {

// What the fake console's filler record prints: a read past the script's batches gives one pressed
// key, so Repeat(kPressed, n) stands for n such reads.
const std::string kPressed = "Key event: key pressed\n";

// The call log as text, one call a line, so a failing test shows the whole order.
std::string Describe(const std::vector<FakeCall> &calls)
{
    std::string out;
    for (const FakeCall &call : calls) {
        // Ample for the longest line, a read with a 64-bit handle, at about 50 characters;
        // snprintf would cut a longer one short.
        char line[80];
        switch (call.kind) {
        case FakeCallKind::kGetStdHandle:
            // The ids are small negative numbers kept in a DWORD; as an int the input handle shows
            // as -10 rather than 4294967286.
            std::snprintf(line, sizeof line, "GetStdHandle(%d)\n", static_cast<int>(call.dwValue));
            break;
        case FakeCallKind::kGetConsoleMode:
            std::snprintf(line, sizeof line, "GetConsoleMode(%p)\n", call.hConsole);
            break;
        case FakeCallKind::kSetConsoleMode:
            std::snprintf(line, sizeof line, "SetConsoleMode(%p, 0x%x)\n", call.hConsole,
                          static_cast<unsigned>(call.dwValue));
            break;
        case FakeCallKind::kReadConsoleInput:
            std::snprintf(line, sizeof line, "ReadConsoleInputW(%p, %u)\n", call.hConsole,
                          static_cast<unsigned>(call.dwValue));
            break;
        case FakeCallKind::kSetConsoleCtrlHandler:
            std::snprintf(line, sizeof line, "SetConsoleCtrlHandler(%u)\n",
                          static_cast<unsigned>(call.dwValue));
            break;
        }
        out += line;
    }
    return out;
}

// The calls up to the first read, in the order required. The handler is installed before the mode
// changes, so that an ending of the console after the change finds it in place.
std::string StartCalls(DWORD dwNewMode)
{
    std::vector<FakeCall> calls = {
        {FakeCallKind::kGetStdHandle, nullptr, STD_INPUT_HANDLE},
        {FakeCallKind::kGetConsoleMode, kFakeStdIn, 0},
        {FakeCallKind::kSetConsoleCtrlHandler, nullptr, TRUE},
        {FakeCallKind::kSetConsoleMode, kFakeStdIn, dwNewMode},
    };
    return Describe(calls);
}

// Each read asks for 128 records, however few the script gives back.
std::string ReadCalls(int cReads)
{
    std::vector<FakeCall> calls(cReads, FakeCall{FakeCallKind::kReadConsoleInput, kFakeStdIn, 128});
    return Describe(calls);
}

// Putting the old mode back is one more SetConsoleMode, with the word that GetConsoleMode gave.
std::string RestoreCall(DWORD dwOldMode)
{
    return Describe({{FakeCallKind::kSetConsoleMode, kFakeStdIn, dwOldMode}});
}

// The modes are window input alone (0x0008), or with mouse input (0x0018). No batches are
// scripted, so each of the 101 reads yields one key line, and comparing the whole log shows that
// nothing comes after the restoring call.
TEST(MonitorRun, CompleteRunMakesExactly101ReadsAndRestores)
{
    struct {
        const VariantProfile *pProfile;
        DWORD dwNewMode;
    } const kCases[] = {{&kTamselProfile, 0x0018}, {&kNoMouseProfile, 0x0008}};
    for (const auto &c : kCases) {
        FakeConsoleScript script;
        script.dwOldMode = 0x000001f7;
        FakeRunResult run = RunMonitorOnFakeConsole(script, *c.pProfile);

        EXPECT_TRUE(run.fReturned);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(Describe(run.calls), StartCalls(c.dwNewMode) + ReadCalls(101) + RestoreCall(0x1f7));
        EXPECT_EQ(run.output, "Old Mode 0x000001f7\n" + Repeat(kPressed, 101));
    }
}

// Zero must keep its eight digits, and a value with the top bit set must not turn negative.
TEST(MonitorRun, OldModeIsPrintedAsEightLowerCaseHexDigits)
{
    const struct {
        DWORD dwOldMode;
        const char *pszLine;
    } kCases[] = {
        {0x000001f7, "Old Mode 0x000001f7\n"},
        {0xffffffff, "Old Mode 0xffffffff\n"},
        {0, "Old Mode 0x00000000\n"},
        {0xabcdef12, "Old Mode 0xabcdef12\n"},
    };
    for (const auto &c : kCases) {
        FakeConsoleScript script;
        script.dwOldMode = c.dwOldMode;
        FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);
        // Cuts out the first line with its line feed. Without one, find gives npos, the length
        // wraps to 0 and the comparison fails on an empty text.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), c.pszLine);
    }
}

// With every bit of the old mode set, a single bit carried into the new mode would show.
TEST(MonitorRun, NewModeKeepsNoBitOfTheOldOne)
{
    FakeConsoleScript script;
    script.dwOldMode = 0xffffffff;
    for (const VariantProfile *pProfile : {&kTamselProfile, &kNoMouseProfile}) {
        FakeRunResult run = RunMonitorOnFakeConsole(script, *pProfile);
        // Stops the test here if the log is too short for the index below. Entry 3 is the run's
        // own mode, after the two Get calls and the handler.
        ASSERT_GE(run.calls.size(), 4u);
        EXPECT_EQ(run.calls[3].kind, FakeCallKind::kSetConsoleMode);
        EXPECT_EQ(run.calls[3].dwValue, pProfile->inputMode);
        EXPECT_EQ(run.calls.back().dwValue, 0xffffffffu);
    }
}

// Fills a read to its limit of 128 records. Neighbouring records differ in kind and each resize
// carries its own index as the width, so a record lost, repeated or moved changes the text.
TEST(MonitorRun, BatchesAreReportedWholeAndInOrder)
{
    FakeConsoleScript script;
    std::vector<INPUT_RECORD> batch;
    std::string expected;
    for (int i = 0; i < 128; i++) {
        switch (i % 4) {
        case 0:
            batch.push_back(KeyRecord(TRUE));
            expected += "Key event: key pressed\n";
            break;
        case 1:
            batch.push_back(MouseRecord(1, 0));
            expected += "Mouse event: left button down\n";
            break;
        case 2:
            batch.push_back(ResizeRecord(static_cast<SHORT>(i), 25));
            expected +=
                "Resize event\nConsole screen buffer is " + std::to_string(i) + " columns by 25 rows.\n";
            break;
        default:
            batch.push_back(KeyRecord(FALSE));
            expected += "Key event: key released\n";
            break;
        }
    }
    // The second batch has one record. These two reads and 99 fillers make up the 101.
    script.batches = {batch, {KeyRecord(FALSE)}};
    FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "Old Mode 0x000001f7\n" + expected + "Key event: key released\n" + Repeat(kPressed, 99));
}

// A user must see each report before the program waits for more input, so the text is compared at
// every read and not just at the end.
TEST(MonitorRun, OutputIsOnItsFileBeforeEveryRead)
{
    FakeConsoleScript script;
    FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);
    // The loop below indexes every entry, so a wrong count has to end the test first.
    ASSERT_EQ(run.outputAtRead.size(), 101u);
    // Reads count from 0: read 0 sees the mode line alone, and read 5 sees it with five key lines.
    for (int i = 0; i < 101; i++)
        EXPECT_EQ(run.outputAtRead[i], "Old Mode 0x000001f7\n" + Repeat(kPressed, i)) << "read " << i;
}

// The second batch breaks at its third record, of type 0x0020. The two before it are reported; the
// key and mouse records after it must leave no trace.
TEST(MonitorRun, UnknownTypeEndsTheRunInTheMiddleOfABatch)
{
    FakeConsoleScript script;
    script.batches = {
        {KeyRecord(TRUE)},
        {KeyRecord(FALSE), ResizeRecord(80, 25), RecordOfType(0x0020), KeyRecord(TRUE), MouseRecord(1, 0)}};
    FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);

    EXPECT_FALSE(run.fReturned);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "Old Mode 0x000001f7\n" + kPressed +
                              "Key event: key released\n"
                              "Resize event\nConsole screen buffer is 80 columns by 25 rows.\n"
                              "Unknown event type\n");
    // Equal texts mean that everything was flushed before ExitProcess.
    EXPECT_EQ(run.outputAtExit, run.output);
    // Two reads and no third, and the old mode still goes back before the exit.
    EXPECT_EQ(Describe(run.calls), StartCalls(0x0018) + ReadCalls(2) + RestoreCall(0x1f7));
}

// Each row breaks one call and states the whole output and call log that must follow. Once the old
// mode is known, a failure also puts it back.
TEST(MonitorRun, EachFailingCallWritesItsLineAndEndsWithStatusOne)
{
    // pfnBreak changes a default script so that one call fails; the other two fields are what the
    // run must then leave behind.
    struct Case {
        const char *pszName;
        void (*pfnBreak)(FakeConsoleScript &);
        std::string output;
        std::string calls;
    };
    const std::string kOld = "Old Mode 0x000001f7\n";
    // A refused SetConsoleMode is still followed by the restoring call. The read rows use indexes
    // from 0: index 56 is the 57th read, so 56 key lines come before the failure and the log holds
    // 57 reads.
    const Case kCases[] = {
        // Nothing was read yet: nothing is written back.
        {"GetStdHandle", [](FakeConsoleScript &s) { s.hStdIn = INVALID_HANDLE_VALUE; }, "GetStdHandle\n",
         Describe({{FakeCallKind::kGetStdHandle, nullptr, STD_INPUT_HANDLE}})},
        {"GetConsoleMode", [](FakeConsoleScript &s) { s.fGetModeSucceeds = false; }, "GetConsoleMode\n",
         Describe({{FakeCallKind::kGetStdHandle, nullptr, STD_INPUT_HANDLE},
                   {FakeCallKind::kGetConsoleMode, kFakeStdIn, 0}})},
        {"SetConsoleMode", [](FakeConsoleScript &s) { s.fSetNewModeSucceeds = false; },
         kOld + "SetConsoleMode\n", StartCalls(0x0018) + RestoreCall(0x1f7)},
        {"first read", [](FakeConsoleScript &s) { s.iFailingRead = 0; }, kOld + "ReadConsoleInput\n",
         StartCalls(0x0018) + ReadCalls(1) + RestoreCall(0x1f7)},
        {"57th read", [](FakeConsoleScript &s) { s.iFailingRead = 56; },
         kOld + Repeat(kPressed, 56) + "ReadConsoleInput\n",
         StartCalls(0x0018) + ReadCalls(57) + RestoreCall(0x1f7)},
        {"last read", [](FakeConsoleScript &s) { s.iFailingRead = 100; },
         kOld + Repeat(kPressed, 100) + "ReadConsoleInput\n",
         StartCalls(0x0018) + ReadCalls(101) + RestoreCall(0x1f7)},
    };
    for (const Case &c : kCases) {
        FakeConsoleScript script;
        c.pfnBreak(script);
        FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);
        // False because failures end through ExitProcess instead of returning a status.
        EXPECT_FALSE(run.fReturned) << c.pszName;
        EXPECT_EQ(run.status, 1) << c.pszName;
        EXPECT_EQ(run.output, c.output) << c.pszName;
        EXPECT_EQ(run.outputAtExit, c.output) << c.pszName << ": output still buffered at exit";
        EXPECT_EQ(Describe(run.calls), c.calls) << c.pszName;
    }
}

// The handler restores the mode itself, as the process may be gone before the run could do so.
TEST(MonitorRun, ConsoleEndingRestoresTheModeAndLeavesTheEndingToTheDefault)
{
    const DWORD kEvents[] = {CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT};
    for (DWORD dwEvent : kEvents) {
        FakeConsoleScript script;
        // Index 3 is the fourth read. The fake logs the read before it calls the handler, so four
        // reads stand ahead of the restoring call.
        script.iReadWithControlEvent = 3;
        script.dwControlEvent = dwEvent;
        FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);

        // Without an installed handler the result below would be just its initial value.
        ASSERT_TRUE(run.fHandlerCalled) << dwEvent;
        // FALSE passes the event on to the next handler, in the end to the default one, which ends
        // the process.
        EXPECT_EQ(run.fHandlerResult, FALSE) << dwEvent;
        // The event came during the fourth read: the old mode goes back then.
        const std::string kCallsUpToEvent = StartCalls(0x0018) + ReadCalls(4) + RestoreCall(0x1f7);
        // Only the beginning of the log is compared: no default handling exists in the fake, so
        // the run carries on and logs further calls.
        EXPECT_EQ(Describe(run.calls).substr(0, kCallsUpToEvent.size()), kCallsUpToEvent) << dwEvent;
    }
}

TEST(MonitorRun, UnwritableOutputMakesACompleteRunFail)
{
    // The run goes on as usual (all reads, the old mode put back), but a
    // report that reached nowhere is not a success. A failure keeps its status.
    struct {
        const char *pszName;
        int iFailingRead;
        bool fReturned;
        std::string calls;
    } const kCases[] = {
        {"complete run", -1, true, StartCalls(0x0018) + ReadCalls(101) + RestoreCall(0x1f7)},
        {"failed read", 7, false, StartCalls(0x0018) + ReadCalls(8) + RestoreCall(0x1f7)},
    };
    // The complete run still returns, but with status 1 instead of 0. The failed read, at index 7
    // and so the eighth, leaves through ExitProcess with the same status, which is why fReturned
    // tells the two apart.
    for (const auto &c : kCases) {
        FakeConsoleScript script;
        script.fStdoutWritable = false;
        script.iFailingRead = c.iFailingRead;
        FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);
        EXPECT_EQ(run.fReturned, c.fReturned) << c.pszName;
        EXPECT_EQ(run.status, 1) << c.pszName;
        // Nothing could be written, so not even the mode line or the failure's line arrives.
        EXPECT_EQ(run.output, "") << c.pszName;
        EXPECT_EQ(Describe(run.calls), c.calls) << c.pszName;
    }
}

TEST(MonitorRun, NullStandardHandleIsNotAFailureOfItsOwn)
{
    // Only INVALID_HANDLE_VALUE is a failed GetStdHandle; a null handle goes
    // on to GetConsoleMode, which decides.
    FakeConsoleScript script;
    script.hStdIn = nullptr;
    // Makes the next call fail, so that its name in the output proves the null handle got past the
    // first check.
    script.fGetModeSucceeds = false;
    FakeRunResult run = RunMonitorOnFakeConsole(script, kTamselProfile);
    EXPECT_EQ(run.output, "GetConsoleMode\n");
    EXPECT_EQ(run.status, 1);
}

} // namespace
