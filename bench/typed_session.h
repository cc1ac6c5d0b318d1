// A whole run's input as a person gives it: typed text (key down and up
// pairs, Shift around capitals, Ctrl with an arrow key), mouse moves, a click
// and a wheel turn, and now and then a resize; with the facts a terminal
// reader gives beside each record, bytes included.
#pragma once

#include <cstddef>

#include "console/console_api.h"
#include "console/input_facts.h"

// 101 reads of 128 records: every read of a run full.
constexpr size_t kSessionRecordsPerRead = 128;
constexpr size_t kSessionReads = 101;
constexpr size_t kSessionRecords = kSessionRecordsPerRead * kSessionReads;

// Fills both arrays of kSessionRecords, the same every time.
void BuildTypedSession(INPUT_RECORD *pirRecords, InputRecordFacts *pFacts);
