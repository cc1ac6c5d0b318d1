// The monitor's run: save and print the console's input mode, set the
// deliverable's own, report 101 reads of records, and put the old mode back.
#pragma once

#include "console/console_api.h"
#include "monitor/report_view.h"
#include "monitor/variant_profile.h"

constexpr DWORD kRecordsPerRead = 128;
constexpr int kLastPassIndex = 100; // passes 0..100: 101 reads

// The whole run of main. Returns 0 after the last pass, or 1 when standard
// output could not be written; every failure ends the process through
// FailAndExit instead.
int RunMonitor(const VariantProfile &profile);
// The same run, written in the given view. The detail and JSON views also
// read the mode back once it is set, to say what the console granted.
int RunMonitorInView(const VariantProfile &profile, ReportView view);

// Writes the text on a line of its own, puts the saved mode back if one was
// read, and ends the process with status 1.
[[noreturn]] void FailAndExit(const wchar_t *pszText);
