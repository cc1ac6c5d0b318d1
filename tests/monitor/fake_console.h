// A scripted console for the run's unit tests: each call returns what the
// script says and is written to a log, and ExitProcess jumps back to the test.
#pragma once

#include <string>
#include <vector>

#include "console/console_api.h"
#include "console/input_facts.h"
#include "monitor/report_view.h"
#include "monitor/variant_profile.h"
#include "tests/support/fake_run.h"
#include "tests/support/record_builders.h"

enum class FakeCallKind {
    kGetStdHandle,
    kGetConsoleMode,
    kSetConsoleMode,
    kReadConsoleInput,
    kSetConsoleCtrlHandler
};

struct FakeCall {
    FakeCallKind kind;
    HANDLE hConsole; // the handle passed (null for GetStdHandle and the handler)
    DWORD dwValue;   // the std handle id, the mode written, or the records asked for
};

struct FakeConsoleScript {
    HANDLE hStdIn = kFakeStdIn;
    bool fGetModeSucceeds = true;
    DWORD dwOldMode = 0x000001f7;
    bool fSetNewModeSucceeds = true; // the first SetConsoleMode: the run's own mode
    // One entry per read; a read past the end returns one key record.
    std::vector<std::vector<INPUT_RECORD>> batches;
    int iFailingRead = -1; // index of a read that fails, or -1
    // Index of a read during which the console raises a control event (the
    // window closed, Ctrl+Break) by calling the installed handler, or -1.
    int iReadWithControlEvent = -1;
    DWORD dwControlEvent = CTRL_CLOSE_EVENT;
    // False: every write to standard output fails, as on a closed descriptor.
    bool fStdoutWritable = true;
    // What the facts beside the records say: the console's, and per read the
    // facts of its records; a record without an entry says only the kind.
    ConsoleFacts console = {"console", nullptr, false, 0, {}, 0, 0, 0};
    std::vector<std::vector<InputRecordFacts>> facts;
};

struct FakeRunResult {
    bool fReturned; // main's run returned rather than ending through ExitProcess
    int status;     // its result, or ExitProcess's status
    std::string output;
    std::vector<FakeCall> calls;
    // What had reached standard output's file when each read was made, and
    // when ExitProcess was called: output still in a buffer then is lost.
    std::vector<std::string> outputAtRead;
    std::string outputAtExit;
    bool fHandlerCalled = false; // a handler was installed when the control event came
    BOOL fHandlerResult = TRUE;  // what it returned: FALSE lets the default handling go on
};

// Runs the monitor against the script, in a view, and collects what it did.
FakeRunResult RunMonitorOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile);
FakeRunResult RunMonitorOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile,
                                      ReportView view);
// The same through main's options, with args as main's argv (the program's
// name first).
FakeRunResult RunMainOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile,
                                   const std::vector<const char *> &args);
// Any run of the monitor, given as pfnRun, against the script.
FakeRunResult RunOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile,
                               int (*pfnRun)(const VariantProfile &));
