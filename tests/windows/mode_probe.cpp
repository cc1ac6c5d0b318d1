// Runs a console program as a child on this process's console and logs the
// console's input mode before and after it, and the child's exit status, so a
// test can see what each way of ending left behind on the same console.
//
//   mode_probe LOG [queue=RECORDS] [ctrl=break|c] PROGRAM [ARGUMENT]...
//
// The arguments after PROGRAM are the child's own, each passed in quotes.
// queue=RECORDS puts input records into the console's queue before the child
// starts, a comma-separated list of: key (a press and its release), hwheel (a
// horizontal wheel turn), unknown (a record of a type no console sends).
// ctrl=break sends Ctrl+Break to the child's own process group, ctrl=c sends
// Ctrl+C to the whole console, each once the child has set a mode of its own.
// The log's lines, in order: "mode before 0x...", "refused: <call>" when the
// console would not send the event (the child is then ended), "console:
// closing" when the console closes, "exit status 0x...", "mode after 0x...",
// "buffer <columns>x<rows>"; "failed: <call>" ends the log early.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

const DWORD kModeWaitMs = 30000;
const DWORD kChildWaitMs = 120000;
const DWORD kCloseWaitMs = 4000; // a closing console gives its programs five seconds
const DWORD kMaxQueued = 16;
const size_t kMaxCommandLine = 1024;
const WORD kUnknownEventType = 0x0020;

FILE *pLog = nullptr;
HANDLE hConsoleIn = nullptr;
HANDLE hChild = nullptr;
volatile LONG fEndingLogged = 0;

void LogLine(const char *pszText, DWORD dwValue)
{
    fprintf(pLog, "%s 0x%08lx\n", pszText, static_cast<unsigned long>(dwValue));
    fflush(pLog);
}

void LogText(const char *pszText, const char *pszCall)
{
    fprintf(pLog, "%s: %s\n", pszText, pszCall);
    fflush(pLog);
}

int FailWith(const char *pszCall)
{
    LogText("failed", pszCall);
    return 2;
}

bool AddRecord(const wchar_t *pszName, size_t cchName, INPUT_RECORD *pirRecords, DWORD *pcRecords)
{
    INPUT_RECORD ir;
    ZeroMemory(&ir, sizeof ir);
    if (cchName == 3 && wcsncmp(pszName, L"key", 3) == 0) {
        ir.EventType = KEY_EVENT;
        ir.Event.KeyEvent.wRepeatCount = 1;
        ir.Event.KeyEvent.wVirtualKeyCode = 'K';
        ir.Event.KeyEvent.uChar.UnicodeChar = L'k';
        ir.Event.KeyEvent.bKeyDown = TRUE;
        pirRecords[(*pcRecords)++] = ir;
        ir.Event.KeyEvent.bKeyDown = FALSE;
    } else if (cchName == 6 && wcsncmp(pszName, L"hwheel", 6) == 0) {
        ir.EventType = MOUSE_EVENT;
        ir.Event.MouseEvent.dwEventFlags = MOUSE_HWHEELED;
        ir.Event.MouseEvent.dwButtonState = static_cast<DWORD>(WHEEL_DELTA) << 16;
    } else if (cchName == 7 && wcsncmp(pszName, L"unknown", 7) == 0) {
        ir.EventType = kUnknownEventType;
    } else {
        return false;
    }
    pirRecords[(*pcRecords)++] = ir;
    return true;
}

// Fills the records named in a comma-separated list; false on a name it does
// not know or a list too long.
bool ParseRecords(const wchar_t *pszList, INPUT_RECORD *pirRecords, DWORD *pcRecords)
{
    const wchar_t *pszName = pszList;
    for (;;) {
        const wchar_t *pszEnd = wcschr(pszName, L',');
        size_t cchName = pszEnd != nullptr ? static_cast<size_t>(pszEnd - pszName) : wcslen(pszName);
        if (*pcRecords + 2 > kMaxQueued || !AddRecord(pszName, cchName, pirRecords, pcRecords))
            return false;
        if (pszEnd == nullptr)
            return true;
        pszName = pszEnd + 1;
    }
}

// Logs the child's exit status and the mode it left, once, from whichever
// thread sees the end first; false when the child has not ended in time.
bool LogEnding(DWORD dwWaitMs)
{
    if (WaitForSingleObject(hChild, dwWaitMs) != WAIT_OBJECT_0)
        return false;
    if (InterlockedExchange(&fEndingLogged, 1) != 0)
        return true;
    DWORD dwExitCode = 0;
    if (!GetExitCodeProcess(hChild, &dwExitCode)) {
        FailWith("GetExitCodeProcess");
        return true;
    }
    LogLine("exit status", dwExitCode);
    DWORD dwAfter = 0;
    if (!GetConsoleMode(hConsoleIn, &dwAfter)) {
        FailWith("GetConsoleMode");
        return true;
    }
    LogLine("mode after", dwAfter);
    // The size the console itself reports, to set against the program's last
    // buffer-size report.
    HANDLE hConsoleOut = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (hConsoleOut != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(hConsoleOut, &csbi)) {
        fprintf(pLog, "buffer %dx%d\n", static_cast<int>(csbi.dwSize.X), static_cast<int>(csbi.dwSize.Y));
        fflush(pLog);
    }
    if (hConsoleOut != INVALID_HANDLE_VALUE)
        CloseHandle(hConsoleOut);
    return true;
}

// Ctrl+C is meant for the child; a closing console ends this process too, so
// the child's ending is logged while the console is still there.
BOOL WINAPI HandleControl(DWORD dwCtrlType)
{
    if (dwCtrlType != CTRL_CLOSE_EVENT)
        return TRUE;
    LogText("console", "closing");
    if (hChild != nullptr)
        LogEnding(kCloseWaitMs);
    return TRUE;
}

// Waits until the child has put a mode of its own on the console; a
// monitor installs its control handler before it sets its mode.
bool WaitForModeChange(DWORD dwOldMode)
{
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < kModeWaitMs) {
        DWORD dwMode = 0;
        if (GetConsoleMode(hConsoleIn, &dwMode) && dwMode != dwOldMode)
            return true;
        if (WaitForSingleObject(hChild, 10) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 3)
        return 2;
    pLog = _wfopen(argv[1], L"w");
    if (pLog == nullptr)
        return 2;

    INPUT_RECORD irQueue[kMaxQueued];
    DWORD cQueue = 0;
    DWORD dwCtrlEvent = 0;
    bool fSendCtrl = false;
    int iArg = 2;
    // The probe's own options come first; the first argument that is none
    // of them is the program.
    for (; iArg < argc - 1; iArg++) {
        if (wcsncmp(argv[iArg], L"queue=", 6) == 0) {
            if (!ParseRecords(argv[iArg] + 6, irQueue, &cQueue))
                return FailWith("arguments");
            continue;
        }
        if (wcsncmp(argv[iArg], L"ctrl=", 5) != 0)
            break;
        if (wcscmp(argv[iArg], L"ctrl=break") == 0)
            dwCtrlEvent = CTRL_BREAK_EVENT;
        else if (wcscmp(argv[iArg], L"ctrl=c") == 0)
            dwCtrlEvent = CTRL_C_EVENT;
        else
            return FailWith("arguments");
        fSendCtrl = true;
    }
    const wchar_t *pszProgram = argv[iArg];

    hConsoleIn = GetStdHandle(STD_INPUT_HANDLE);
    DWORD dwBefore = 0;
    if (!GetConsoleMode(hConsoleIn, &dwBefore))
        return FailWith("GetConsoleMode");
    LogLine("mode before", dwBefore);
    SetConsoleCtrlHandler(HandleControl, TRUE);

    if (cQueue > 0) {
        DWORD cWritten = 0;
        if (!WriteConsoleInputW(hConsoleIn, irQueue, cQueue, &cWritten) || cWritten != cQueue)
            return FailWith("WriteConsoleInputW");
    }

    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = hConsoleIn;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof pi);
    wchar_t szCommandLine[kMaxCommandLine];
    int cchLine = _snwprintf(szCommandLine, kMaxCommandLine, L"\"%ls\"", pszProgram);
    for (int i = iArg + 1; i < argc && cchLine >= 0; i++) {
        const int cchArg =
            _snwprintf(szCommandLine + cchLine, kMaxCommandLine - cchLine, L" \"%ls\"", argv[i]);
        cchLine = cchArg < 0 ? -1 : cchLine + cchArg;
    }
    // _snwprintf gives a negative count when the text does not fit.
    if (cchLine < 0 || static_cast<size_t>(cchLine) >= kMaxCommandLine)
        return FailWith("arguments");
    // Ctrl+Break can be sent to one process group; the child's own keeps it
    // from this process and the shell.
    DWORD dwFlags = dwCtrlEvent == CTRL_BREAK_EVENT ? CREATE_NEW_PROCESS_GROUP : 0;
    if (!CreateProcessW(pszProgram, szCommandLine, nullptr, nullptr, TRUE, dwFlags, nullptr, nullptr, &si,
                        &pi))
        return FailWith("CreateProcessW");
    hChild = pi.hProcess;

    if (fSendCtrl) {
        if (!WaitForModeChange(dwBefore))
            return FailWith("the child's mode");
        DWORD dwGroup = dwCtrlEvent == CTRL_BREAK_EVENT ? pi.dwProcessId : 0;
        if (!GenerateConsoleCtrlEvent(dwCtrlEvent, dwGroup)) {
            LogText("refused", "GenerateConsoleCtrlEvent");
            TerminateProcess(pi.hProcess, 2);
        }
    }
    if (!LogEnding(kChildWaitMs)) {
        TerminateProcess(pi.hProcess, 2);
        return FailWith("the child's end");
    }
    // The log stays open: on a closing console the handler may still be
    // writing it, and every line is flushed already.
    return 0;
}
