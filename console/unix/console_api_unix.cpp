#include "console/console_api.h"

#include <cstdio>

#include <unistd.h>

#include "console/unix/input_mode.h"
#include "console/unix/input_reader.h"
#include "console/unix/terminal_device.h"
#include "console/unix/terminal_mode.h"
#include "console/unix/terminal_restore.h"

namespace {

// A standard handle is the address of its slot; only standard input is a
// console handle here.
int aStdFds[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

bool IsConsoleInput(HANDLE h)
{
    return h == static_cast<HANDLE>(&aStdFds[0]);
}

} // namespace

HANDLE GetStdHandle(DWORD nStdHandle)
{
    switch (nStdHandle) {
    case STD_INPUT_HANDLE:
        return &aStdFds[0];
    case STD_OUTPUT_HANDLE:
        return &aStdFds[1];
    case STD_ERROR_HANDLE:
        return &aStdFds[2];
    default:
        return INVALID_HANDLE_VALUE;
    }
}

BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD *lpMode)
{
    if (lpMode == nullptr || !IsConsoleInput(hConsoleHandle) || !OpenConsoleTerminal())
        return FALSE;
    return ReadInputMode(lpMode) ? TRUE : FALSE;
}

BOOL SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode)
{
    if (!IsConsoleInput(hConsoleHandle) || !OpenConsoleTerminal())
        return FALSE;
    // The mode found is always taken back, and then exactly as it was found,
    // even one no caller could set (echo without line input).
    // What was reported goes out before: once the settings are back, a key
    // may raise a signal that would end the process with it unwritten.
    if (dwMode == FoundInputMode()) {
        fflush(stdout);
        return RestoreTerminal() ? TRUE : FALSE;
    }
    // A refused word changes nothing.
    if (!IsInputModeAccepted(dwMode))
        return FALSE;
    return ApplyInputMode(dwMode) ? TRUE : FALSE;
}

BOOL ReadConsoleInputW(HANDLE hConsoleInput, INPUT_RECORD *lpBuffer, DWORD nLength,
                       DWORD *lpNumberOfEventsRead)
{
    if (lpNumberOfEventsRead != nullptr)
        *lpNumberOfEventsRead = 0;
    if (lpBuffer == nullptr || lpNumberOfEventsRead == nullptr || nLength == 0 ||
        !IsConsoleInput(hConsoleInput) || !OpenConsoleTerminal())
        return FALSE;
    return ReadInputRecords(lpBuffer, nLength, lpNumberOfEventsRead) ? TRUE : FALSE;
}

// The layer restores the terminal on signals itself; the console endings
// the handler stands for do not happen here.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL)
{
    return TRUE;
}

void ExitProcess(UINT uExitCode)
{
    RestoreTerminal();
    _exit(static_cast<int>(uExitCode));
}
