#include "console/input_facts.h"

// A Windows console makes its records itself: there are no bytes behind them.
void GetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    *pFacts = {};
    pFacts->pszKind = "console";
}

void GetInputRecordFacts(HANDLE, DWORD, InputRecordFacts *pFacts)
{
    *pFacts = {};
    pFacts->pszVia = "console";
}

double ReadConsoleClockMs()
{
    LARGE_INTEGER liCount, liFrequency;
    QueryPerformanceCounter(&liCount);
    QueryPerformanceFrequency(&liFrequency);
    return static_cast<double>(liCount.QuadPart) * 1000.0 / static_cast<double>(liFrequency.QuadPart);
}
