#include "monitor/monitor_run.h"

#include <atomic>
#include <cstdio>
#include <cwchar>

#include "console/input_facts.h"
#include "monitor/event_reports.h"
#include "monitor/record_views.h"

namespace {

HANDLE hConsoleIn = nullptr;
DWORD dwOldMode = 0;
// Set once GetConsoleMode has filled dwOldMode: a mode that was never read is
// never written back. Atomic: the control handler reads it on a thread of its
// own.
std::atomic<bool> fOldModeSaved{false};
ReportView viewOfRun = ReportView::kDefault;
// The record a failure refuses, for the JSON view's error line.
const INPUT_RECORD *pirRefused = nullptr;

double msStart = 0;

double MsSinceStart()
{
    return ReadConsoleClockMs() - msStart;
}

// The detail and JSON views' pass over one read's records. False, with
// *piRefused set, at a record of a type no view accepts.
bool ReportReadInView(ReportView view, const INPUT_RECORD *pirRecords, DWORD cRecords, int iRead,
                      const VariantProfile &profile, RecordCounts *pCounts, DWORD *piRefused)
{
    const double ms = MsSinceStart();
    for (DWORD i = 0; i < cRecords; i++) {
        InputRecordFacts facts;
        GetInputRecordFacts(hConsoleIn, i, &facts);
        const RecordPlace place = {ms, iRead, &facts};
        const bool fAccepted = view == ReportView::kJson
                                   ? DispatchInJson(pirRecords[i], profile, place, pCounts)
                                   : DispatchInDetail(pirRecords[i], profile, place, pCounts);
        if (!fAccepted) {
            *piRefused = i;
            return false;
        }
    }
    return true;
}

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
    if (viewOfRun == ReportView::kJson) {
        if (pirRefused != nullptr)
            WriteJsonUnknownRecord(pirRefused->EventType);
        else
            WriteJsonError(pszText);
    }
    wprintf(L"%ls\n", pszText);
    fflush(stdout); // ExitProcess skips the C library's exit and its flush
    if (fOldModeSaved)
        SetConsoleMode(hConsoleIn, dwOldMode);
    ExitProcess(1);
}

int RunMonitor(const VariantProfile &profile)
{
    return RunMonitorInView(profile, ReportView::kDefault);
}

int RunMonitorInView(const VariantProfile &profile, ReportView view)
{
    INPUT_RECORD irInBuf[kRecordsPerRead];
    DWORD cNumRead = 0;
    int cPasses = 0;
    RecordCounts counts = {};

    // A run of the tests' may follow another in the same process.
    fOldModeSaved = false;
    viewOfRun = view;
    pirRefused = nullptr;
    msStart = ReadConsoleClockMs();

    hConsoleIn = GetStdHandle(STD_INPUT_HANDLE);
    if (hConsoleIn == INVALID_HANDLE_VALUE)
        FailAndExit(L"GetStdHandle");

    if (!GetConsoleMode(hConsoleIn, &dwOldMode))
        FailAndExit(L"GetConsoleMode");
    fOldModeSaved = true;
    // Best effort: without the handler only the console's own endings go
    // unrestored, which is no reason to refuse the run.
    SetConsoleCtrlHandler(RestoreModeOnControl, TRUE);

    if (view != ReportView::kJson)
        wprintf(L"Old Mode 0x%08x\n", static_cast<unsigned int>(dwOldMode));

    DWORD dwNewMode = profile.inputMode;
    if (!SetConsoleMode(hConsoleIn, dwNewMode))
        FailAndExit(L"SetConsoleMode");

    if (view != ReportView::kDefault) {
        RunStart start = {dwOldMode, dwNewMode, {}, 0};
        DWORD dwGranted = 0;
        if (GetConsoleMode(hConsoleIn, &dwGranted))
            start.dwMode = dwGranted;
        GetConsoleFacts(hConsoleIn, &start.console);
        start.msSinceStart = MsSinceStart();
        if (view == ReportView::kJson)
            WriteJsonStart(start);
        else
            WriteDetailStart(start);
    }

    while (cPasses++ <= kLastPassIndex) {
        // One flush a batch keeps a redirected report current without a
        // flush for every line.
        fflush(stdout);
        if (!ReadConsoleInputW(hConsoleIn, irInBuf, kRecordsPerRead, &cNumRead))
            FailAndExit(L"ReadConsoleInput");

        if (view == ReportView::kDefault) {
            for (DWORD i = 0; i < cNumRead; i++) {
                if (!DispatchInputRecord(irInBuf[i], profile))
                    FailAndExit(L"Unknown event type");
            }
        } else {
            DWORD iRefused = 0;
            if (!ReportReadInView(view, irInBuf, cNumRead, cPasses, profile, &counts, &iRefused)) {
                pirRefused = &irInBuf[iRefused];
                FailAndExit(L"Unknown event type");
            }
        }
    }

    if (view == ReportView::kJson)
        WriteJsonEnd(counts);
    else if (view == ReportView::kDetail)
        WriteDetailEnd(counts, MsSinceStart(), cPasses - 1);

    SetConsoleMode(hConsoleIn, dwOldMode);
    // Output calls are not checked one by one, but a report that never
    // reached its file (a closed descriptor, a full disk) is no success.
    if (fflush(stdout) != 0 || ferror(stdout))
        return 1;
    return 0;
}
