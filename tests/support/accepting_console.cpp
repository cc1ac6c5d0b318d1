/*
 * Gives fixed answers and ignores its arguments, so a mode that was set is not kept: a later get
 * still gives kAcceptingConsoleMode.
 */
#include "tests/support/accepting_console.h"

#include "tests/support/fake_run.h"

HANDLE WINAPI FakeGetStdHandle(DWORD)
{
    return kFakeStdIn;
}
BOOL WINAPI FakeGetConsoleMode(HANDLE, DWORD *lpMode)
{
    *lpMode = kAcceptingConsoleMode;
    return TRUE;
}
BOOL WINAPI FakeSetConsoleMode(HANDLE, DWORD)
{
    return TRUE;
}
BOOL WINAPI FakeSetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL)
{
    return TRUE;
}
// Does not return: EndFakeRun jumps back into RunUntilExit, which must still be running.
void WINAPI FakeExitProcess(UINT uExitCode)
{
    EndFakeRun(uExitCode);
}
void FakeGetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    *pFacts = {};
    pFacts->pszKind = "terminal";
    pFacts->pszTerm = "xterm-256color";
}
