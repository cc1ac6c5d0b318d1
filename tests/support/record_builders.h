// Console input records made up in memory, for the monitor's tests and the
// report benchmark.
#pragma once

#include "console/console_api.h"

INPUT_RECORD KeyRecord(BOOL bKeyDown);
INPUT_RECORD MouseRecord(DWORD dwButtonState, DWORD dwEventFlags);
INPUT_RECORD ResizeRecord(SHORT x, SHORT y);
INPUT_RECORD RecordOfType(WORD wEventType);
