// The detail and JSON views of a run: the start, each record, the end and a
// failure, written to standard output. The default view is event_reports.h.
#pragma once

#include "console/console_api.h"
#include "console/input_facts.h"
#include "monitor/variant_profile.h"

// Where a record stands in the run.
struct RecordPlace {
    double msSinceStart;
    int iRead; // the read it came in, from 1
    const InputRecordFacts *pFacts;
};

// How many records of each kind the run reported.
struct RecordCounts {
    unsigned long cKey, cMouse, cSize, cFocus, cMenu;
};

struct RunStart {
    DWORD dwOldMode;
    DWORD dwMode; // the mode in force once the run's was set
    ConsoleFacts console;
    double msSinceStart;
};

// Both write the record and count it, and accept the types
// DispatchInputRecord accepts.
bool DispatchInDetail(const INPUT_RECORD &ir, const VariantProfile &profile, const RecordPlace &place,
                      RecordCounts *pCounts);
bool DispatchInJson(const INPUT_RECORD &ir, const VariantProfile &profile, const RecordPlace &place,
                    RecordCounts *pCounts);

// The detail view's line after "Old Mode", and its last line.
void WriteDetailStart(const RunStart &start);
void WriteDetailEnd(const RecordCounts &counts, double msSinceStart, int cReads);

void WriteJsonStart(const RunStart &start);
void WriteJsonEnd(const RecordCounts &counts);
// The line before a failure's: pszCall is the failure's text; wEventType
// the type of the record refused, when that was the failure.
void WriteJsonError(const wchar_t *pszCall);
void WriteJsonUnknownRecord(WORD wEventType);
