// The wprintf calls that write a record's report in tamsel, worked out on
// their own rather than through the monitor. It mirrors monitor/event_reports
// by design: it is the floor that the report benchmark measures the report
// path against, and the dispatch fuzzer's oracle, which catches the two
// drifting apart; a change to the reports is made in both. The texts
// themselves are pinned by the literal table of
// tests/monitor/event_reports_test.cpp.
#pragma once

#include <cstddef>

#include "console/console_api.h"

// One wprintf call: a constant text, or the buffer-size sentence.
struct ReportPiece {
    const wchar_t *pszFormat;
    bool fSize;
    int x;
    int y;
};

// Most pieces one record's report is written in.
constexpr size_t kMaxPiecesPerRecord = 3;

// The pieces tamsel's report of the record is written in (none for a type
// passed over or refused); returns how many.
size_t ReportPiecesOf(const INPUT_RECORD &ir, ReportPiece *pPieces);
