#include "console/input_facts.h"

// A Windows console makes its records itself: there are no bytes behind them.
void GetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    *pFacts = {"console", nullptr};
}

void GetInputRecordFacts(HANDLE, DWORD, InputRecordFacts *pFacts)
{
    *pFacts = {};
    pFacts->pszVia = "console";
}
