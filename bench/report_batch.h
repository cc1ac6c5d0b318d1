// A full batch of mixed console records, and the wprintf calls that write
// their reports, so the report path can be set against bare output.
#pragma once

#include <cstddef>

#include "console/console_api.h"

constexpr size_t kReportBatchRecords = 128;

// Keys down and up, every mouse report, buffer sizes, focus and menu
// records, in a fixed order.
void BuildReportBatch(INPUT_RECORD *pirBatch);

// One wprintf call: a constant text, or the buffer-size sentence.
struct ReportPiece {
    const wchar_t *pszFormat;
    bool fSize;
    int x;
    int y;
};

// Most pieces one record's report is written in.
constexpr size_t kMaxPiecesPerRecord = 3;

// The pieces tamsel's report of the record is written in; returns how many.
size_t ReportPiecesOf(const INPUT_RECORD &ir, ReportPiece *pPieces);
