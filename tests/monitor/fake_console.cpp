#include "tests/monitor/fake_console.h"

#include <cstring>

#include "monitor/monitor_run.h"
#include "tests/support/fake_run.h"
#include "tests/support/stdout_capture.h"

namespace {

const FakeConsoleScript *pScript = nullptr;
std::vector<FakeCall> *pCalls = nullptr;
FakeRunResult *pResult = nullptr;
int cReads = 0;
int cSetModes = 0;
PHANDLER_ROUTINE pfnControlHandler = nullptr;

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
    *lpMode = pScript->dwOldMode;
    return TRUE;
}

BOOL WINAPI FakeSetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode)
{
    pCalls->push_back({FakeCallKind::kSetConsoleMode, hConsoleHandle, dwMode});
    bool fFirst = cSetModes++ == 0;
    return fFirst && !pScript->fSetNewModeSucceeds ? FALSE : TRUE;
}

BOOL WINAPI FakeReadConsoleInputW(HANDLE hConsoleInput, INPUT_RECORD *lpBuffer, DWORD nLength,
                                  DWORD *lpNumberOfEventsRead)
{
    pCalls->push_back({FakeCallKind::kReadConsoleInput, hConsoleInput, nLength});
    pResult->outputAtRead.push_back(PeekStdoutCapture());
    int iRead = cReads++;
    if (iRead == pScript->iReadWithControlEvent && pfnControlHandler != nullptr) {
        pResult->fHandlerCalled = true;
        pResult->fHandlerResult = pfnControlHandler(pScript->dwControlEvent);
    }
    if (iRead == pScript->iFailingRead)
        return FALSE;
    if (iRead < static_cast<int>(pScript->batches.size())) {
        const std::vector<INPUT_RECORD> &batch = pScript->batches[iRead];
        std::memcpy(lpBuffer, batch.data(), batch.size() * sizeof(INPUT_RECORD));
        *lpNumberOfEventsRead = static_cast<DWORD>(batch.size());
    } else {
        lpBuffer[0] = KeyRecord(TRUE);
        *lpNumberOfEventsRead = 1;
    }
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
    pResult->outputAtExit = PeekStdoutCapture();
    EndFakeRun(uExitCode);
}

FakeRunResult RunMonitorOnFakeConsole(const FakeConsoleScript &script, const VariantProfile &profile)
{
    FakeRunResult result;
    pScript = &script;
    pCalls = &result.calls;
    pResult = &result;
    cReads = 0;
    cSetModes = 0;
    pfnControlHandler = nullptr;

    BeginStdoutCapture(script.fStdoutWritable);
    result.status = RunUntilExit(RunMonitor, profile, &result.fReturned);
    result.output = EndStdoutCapture();

    pScript = nullptr;
    pCalls = nullptr;
    pResult = nullptr;
    return result;
}
