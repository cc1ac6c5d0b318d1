#include "console/input_facts.h"

#include <cstdlib>
#include <ctime>

#include "console/unix/input_reader.h"

void GetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    // Asked by the views that show each record's facts, before their first read.
    KeepRecordFacts();
    *pFacts = {"terminal", getenv("TERM")};
}

void GetInputRecordFacts(HANDLE, DWORD iRecord, InputRecordFacts *pFacts)
{
    GetLastReadFacts(iRecord, pFacts);
}

double ReadConsoleClockMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
