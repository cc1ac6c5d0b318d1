// Pieces of text the detail and JSON views share.
#pragma once

#include <cstddef>
#include <cstring>

#include "console/input_facts.h"
#include "monitor/field_names.h"

// A default text without its line feed: a view's fields follow on the line.
void WriteWithoutLineFeed(const wchar_t *pszText);

// A narrow text (a static name, or TERM), its printable ASCII as it is and
// any other byte as '?'. Wide output takes no narrow string in the same way
// on every C library, so it goes a character at a time.
void WriteNarrowText(const char *pszText);

// The bits of dwValue that have a name in pNames.
DWORD NamedBits(DWORD dwValue, const BitName *pNames, size_t cNames);

// The names of the bits set in dwValue, each between two pszQuote, with
// pszSeparator between them. False when none is set (nothing written).
bool WriteBitNames(DWORD dwValue, const BitName *pNames, size_t cNames, const wchar_t *pszQuote,
                   const wchar_t *pszSeparator);

// A JSON string, quotes included, of a wide text (its trailing line feed
// left out when fDropLineFeed) or of a narrow one.
void WriteJsonString(const wchar_t *pszText, bool fDropLineFeed);
void WriteJsonNarrowString(const char *pszText);
void WriteJsonByteString(const BYTE *pb, size_t cb);

// Bytes as lowercase hex digits into pwszHex, which has room for 2 * cb + 1:
// built in place so that a view writes them in one call.
void FormatHexBytes(const BYTE *pb, size_t cb, wchar_t *pwszHex);
constexpr size_t kMaxRecordFactHex = 2 * kMaxRecordFactBytes + 1;

// Bytes as a person reads them in a bug report, into pwszText, which has
// room for 4 * cb + 1: ESC as \e, carriage return, line feed and tab as \r
// \n \t, a backslash doubled, the other printable ASCII as it is, and every
// other byte (a space included, so that the value stays one word) as \xNN.
void FormatEscapedBytes(const BYTE *pb, size_t cb, wchar_t *pwszText);
constexpr size_t kMaxRecordFactEscaped = 4 * kMaxRecordFactBytes + 1;

// How many of a record's bytes were kept.
inline size_t FactByteCount(const InputRecordFacts &facts)
{
    return facts.cbBytes < kMaxRecordFactBytes ? facts.cbBytes : kMaxRecordFactBytes;
}

// Whether the facts are a terminal's, with its answers and reports.
inline bool IsTerminal(const ConsoleFacts &facts)
{
    return facts.pszKind != nullptr && strcmp(facts.pszKind, "terminal") == 0;
}
