#include "monitor/monitor_run.h"

#include <atomic>
#include <cstdio>
#include <cwchar>

#include "monitor/event_reports.h"

namespace {

HANDLE hConsoleIn = nullptr;
DWORD dwOldMode = 0;
// Set once GetConsoleMode has filled dwOldMode: a mode that was never read is
// never written back. Atomic: the control handler reads it on a thread of its
// own.
std::atomic<bool> fOldModeSaved{false};

// Runs on a thread of its own when the console ends the process (Ctrl+Break,
// the window closed, logoff, shutdown). FALSE lets the default handling go on.
BOOL WINAPI RestoreModeOnControl(DWORD)
{
    if (fOldModeSaved)
        SetConsoleMode(hConsoleIn, dwOldMode);
    return FALSE;
}

} // namespace

void FailAndExit(const wchar_t *pszText)
{
    wprintf(L"%ls\n", pszText);
    fflush(stdout); // ExitProcess skips the C library's exit and its flush
    if (fOldModeSaved)
        SetConsoleMode(hConsoleIn, dwOldMode);
    ExitProcess(1);
}

int RunMonitor(const VariantProfile &profile)
{
    INPUT_RECORD irInBuf[kRecordsPerRead];
    DWORD cNumRead = 0;
    int cPasses = 0;

    // A run of the tests' may follow another in the same process.
    fOldModeSaved = false;

    hConsoleIn = GetStdHandle(STD_INPUT_HANDLE);
    if (hConsoleIn == INVALID_HANDLE_VALUE)
        FailAndExit(L"GetStdHandle");

    if (!GetConsoleMode(hConsoleIn, &dwOldMode))
        FailAndExit(L"GetConsoleMode");
    fOldModeSaved = true;
    // Best effort: without the handler only the console's own endings go
    // unrestored, which is no reason to refuse the run.
    SetConsoleCtrlHandler(RestoreModeOnControl, TRUE);

    wprintf(L"Old Mode 0x%08x\n", static_cast<unsigned int>(dwOldMode));

    DWORD dwNewMode = profile.inputMode;
    if (!SetConsoleMode(hConsoleIn, dwNewMode))
        FailAndExit(L"SetConsoleMode");

    while (cPasses++ <= kLastPassIndex) {
        // One flush a batch keeps a redirected report current without a
        // flush for every line.
        fflush(stdout);
        if (!ReadConsoleInputW(hConsoleIn, irInBuf, kRecordsPerRead, &cNumRead))
            FailAndExit(L"ReadConsoleInput");

        for (DWORD i = 0; i < cNumRead; i++) {
            if (!DispatchInputRecord(irInBuf[i], profile))
                FailAndExit(L"Unknown event type");
        }
    }

    SetConsoleMode(hConsoleIn, dwOldMode);
    // Output calls are not checked one by one, but a report that never
    // reached its file (a closed descriptor, a full disk) is no success.
    if (fflush(stdout) != 0 || ferror(stdout))
        return 1;
    return 0;
}
