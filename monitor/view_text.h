// Pieces of text the detail and JSON views share.
#pragma once

#include <cstddef>

#include "console/input_facts.h"

// A default text without its line feed: a view's fields follow on the line.
void WriteWithoutLineFeed(const wchar_t *pszText);

// A narrow text (a static name, or TERM), its printable ASCII as it is and
// any other byte as '?'. Wide output takes no narrow string in the same way
// on every C library, so it goes a character at a time.
void WriteNarrowText(const char *pszText);

// A JSON string, quotes included, of a wide text (its trailing line feed
// left out when fDropLineFeed) or of a narrow one.
void WriteJsonString(const wchar_t *pszText, bool fDropLineFeed);
void WriteJsonNarrowString(const char *pszText);

// The record's bytes as lowercase hex digits, at most kMaxRecordFactBytes of
// them, into wszHex: built in place so that a view writes them in one call.
constexpr size_t kMaxRecordFactHex = 2 * kMaxRecordFactBytes + 1;
void FormatFactBytes(const InputRecordFacts &facts, wchar_t (&wszHex)[kMaxRecordFactHex]);

// The record's bytes as a person reads them in a bug report: ESC as \e,
// carriage return, line feed and tab as \r \n \t, a backslash doubled, the
// other printable ASCII as it is, and every other byte (a space included,
// so that the value stays one word) as \xNN.
constexpr size_t kMaxRecordFactEscaped = 4 * kMaxRecordFactBytes + 1;
void FormatFactBytesEscaped(const InputRecordFacts &facts, wchar_t (&wszText)[kMaxRecordFactEscaped]);
