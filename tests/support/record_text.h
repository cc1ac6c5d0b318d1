// Console input records spelled as one line of text each, so that a test's
// mismatch reads as text: what the parser tests expect, and what the reader's
// queue hands out.
#pragma once

#include <string>

#include "console/console_api.h"

std::string KeyLine(bool fDown, WORD wVk, WORD wScan, WCHAR wch, DWORD dwState);
std::string MouseLine(SHORT x, SHORT y, DWORD dwButtons, DWORD dwState, DWORD dwFlags);
std::string FocusLine(bool fIn);

// The line of any record: a key's repeat count and an odd bKeyDown are
// spelled out where they are not the usual 1 and TRUE or FALSE.
std::string DescribeRecord(const INPUT_RECORD &ir);
