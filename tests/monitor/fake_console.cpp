/*
 * Plays the console for one run of the monitor at a time. RunOnFakeConsole points the shared
 * statics at a script and a fresh result, resets the counters, and runs the given function with
 * standard output captured. Meanwhile the console calls log themselves, answer from the script and
 * move the counters that later answers depend on. A run ends by returning or through
 * FakeExitProcess, and either way the statics are cleared before the result is handed back.
 */
#include "tests/monitor/fake_console.h"

#include <cstring>

#include "monitor/monitor_run.h"
#include "monitor/run_options.h"
#include "tests/support/fake_run.h"
#include "tests/support/stdout_capture.h"

namespace {

// Kept at file level because the fakes have the signatures of the Windows calls, with no room for
// a context. The three pointers are valid only during a run.
const FakeConsoleScript *pScript = nullptr;
std::vector<FakeCall> *pCalls = nullptr;
FakeRunResult *pResult = nullptr;
int cReads = 0;
int cSetModes = 0;
DWORD dwModeNow = 0; // what GetConsoleMode reads: the old mode, then each mode set
PHANDLER_ROUTINE pfnControlHandler = nullptr;
int cLastRead = 0; // the records the last read gave
// The command line of a run through main.
int cArgs = 0;
const char *const *ppszArgs = nullptr;

// RunOnFakeConsole takes a plain function pointer, which cannot carry the arguments, so they come
// through the statics.
int RunMainWithArguments(const VariantProfile &profile)
{
    return MonitorMain(cArgs, ppszArgs, profile);
}

} // namespace

HANDLE WINAPI FakeGetStdHandle(DWORD nStdHandle)
{
    pCalls->push_back({FakeCallKind::kGetStdHandle, nullptr, nStdHandle});
    return pScript->hStdIn;
}

BOOL WINAPI FakeGetConsoleMode(HANDLE hConsoleHandle, DWORD *lpMode)
{
    pCalls->push_back({FakeCallKind::kGetConsoleMode, hConsoleHandle, 0});
    if (!pScript->fGetModeSucceeds)
        return FALSE;
    *lpMode = dwModeNow;
    return TRUE;
}

BOOL WINAPI FakeSetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode)
{
    pCalls->push_back({FakeCallKind::kSetConsoleMode, hConsoleHandle, dwMode});
    // Failed calls count as well, so only the first one can be made to fail; the call that puts
    // the old mode back succeeds.
    bool fFirst = cSetModes++ == 0;
    if (fFirst && !pScript->fSetNewModeSucceeds)
        return FALSE;
    dwModeNow = dwMode;
    return TRUE;
}

BOOL WINAPI FakeReadConsoleInputW(HANDLE hConsoleInput, INPUT_RECORD *lpBuffer, DWORD nLength,
                                  DWORD *lpNumberOfEventsRead)
{
    pCalls->push_back({FakeCallKind::kReadConsoleInput, hConsoleInput, nLength});
    // Taken before anything else happens in the read, so that output the run had not flushed by
    // then is seen to be missing.
    pResult->outputAtRead.push_back(PeekStdoutCapture());
    // iRead counts from 0, while cReads already includes this read; the facts therefore look up
    // cReads - 1.
    int iRead = cReads++;
    // Windows calls a handler on a thread of its own; here it runs inside the read, which gives
    // the log a fixed order.
    if (iRead == pScript->iReadWithControlEvent && pfnControlHandler != nullptr) {
        pResult->fHandlerCalled = true;
        pResult->fHandlerResult = pfnControlHandler(pScript->dwControlEvent);
    }
    if (iRead == pScript->iFailingRead)
        return FALSE;
    if (iRead < static_cast<int>(pScript->batches.size())) {
        const std::vector<INPUT_RECORD> &batch = pScript->batches[iRead];
        // The batch is copied whole, so a script must not put more records in it than nLength asks
        // for.
        std::memcpy(lpBuffer, batch.data(), batch.size() * sizeof(INPUT_RECORD));
        *lpNumberOfEventsRead = static_cast<DWORD>(batch.size());
    } else {
        // Lets a run go on to its last read when the script holds fewer batches.
        lpBuffer[0] = KeyRecord(TRUE);
        *lpNumberOfEventsRead = 1;
    }
    cLastRead = static_cast<int>(*lpNumberOfEventsRead);
    return TRUE;
}

BOOL WINAPI FakeSetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add)
{
    pfnControlHandler = Add ? HandlerRoutine : nullptr;
    pCalls->push_back({FakeCallKind::kSetConsoleCtrlHandler, nullptr, static_cast<DWORD>(Add)});
    return TRUE;
}

void WINAPI FakeExitProcess(UINT uExitCode)
{
    // Must come before EndFakeRun, which does not return here.
    pResult->outputAtExit = PeekStdoutCapture();
    EndFakeRun(uExitCode);
}

// Not in the call log: the facts are no console call, and asking for them
// changes nothing.
void FakeGetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    *pFacts = pScript->console;
}

void FakeGetInputRecordFacts(HANDLE, DWORD iRecord, InputRecordFacts *pFacts)
{
    *pFacts = {};
    const int iRead = cReads - 1;
    if (iRead < 0 || static_cast<int>(iRecord) >= cLastRead)
        return;
    // A batch may have fewer facts than records, so both indexes are checked.
    if (iRead < static_cast<int>(pScript->facts.size()) && iRecord < pScript->facts[iRead].size())
        *pFacts = pScript->facts[iRead][iRecord];
    else
        pFacts->pszVia = pScript->console.pszKind;
}

// A clock that moves a millisecond and a half a read.
double FakeReadConsoleClockMs()
{
    // 1000.0 before the first read, 1001.5 after it and 1004.5 after the third, so times in the
    // output can be foretold.
    return 1000.0 + 1.5 * cReads;
}

FakeRunResult RunMonitorOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile)
{
    return RunMonitorOnFakeConsole(script, profile, ReportView::kDefault);
}

FakeRunResult RunMainOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile,
                                   const std::vector<const char *> &args)
{
    cArgs = static_cast<int>(args.size());
    // Borrowed from the caller for the length of the run; no null follows the last argument, so
    // the count alone ends the list.
    ppszArgs = args.data();
    return RunOnFakeConsole(script, profile, RunMainWithArguments);
}

FakeRunResult RunMonitorOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile,
                                      ReportView view)
{
    // Only a lambda without captures converts to a function pointer, so the view is written into
    // each one instead of being passed in.
    switch (view) {
    case ReportView::kDetail:
        return RunOnFakeConsole(script, profile, [](const VariantProfile &p) {
            return RunMonitorInView(p, ReportView::kDetail);
        });
    case ReportView::kJson:
        return RunOnFakeConsole(
            script, profile, [](const VariantProfile &p) { return RunMonitorInView(p, ReportView::kJson); });
    default:
        return RunOnFakeConsole(script, profile, RunMonitor);
    }
}

FakeRunResult RunOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile,
                               int (*pfnRun)(const VariantProfile &))
{
    FakeRunResult result;
    pScript = &script;
    pCalls = &result.calls;
    pResult = &result;
    cReads = 0;
    cSetModes = 0;
    dwModeNow = script.dwOldMode;
    cLastRead = 0;
    pfnControlHandler = nullptr;

    BeginStdoutCapture(script.fStdoutWritable);
    result.status = RunUntilExit(pfnRun, profile, &result.fReturned);
    result.output = EndStdoutCapture();

    // These pointed at a local and at the caller's script, which may not outlive this call.
    pScript = nullptr;
    pCalls = nullptr;
    pResult = nullptr;
    return result;
}
