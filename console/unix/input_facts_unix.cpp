#include "console/input_facts.h"

#include <cstdlib>
#include <ctime>

// The reader does not label its records yet: each record's protocol and
// bytes are unknown, so the facts say nothing of them. Once the reader keeps
// a table of facts beside the records of each read, indexed like them, this
// file hands out that table's entries.
void GetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    *pFacts = {"terminal", getenv("TERM")};
}

void GetInputRecordFacts(HANDLE, DWORD, InputRecordFacts *pFacts)
{
    *pFacts = {};
}

double ReadConsoleClockMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
