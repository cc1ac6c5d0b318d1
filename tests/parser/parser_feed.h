// Drives the parser through the console reader's own buffer
// (ParseBufferedInput), and spells the records expected and the input bytes
// in a form a failing test can show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/parser/input_parser.h"
#include "console/parser/reader_buffer.h"
#include "tests/support/record_text.h"

// One line per record, so a mismatch reads as text.
using Records = std::vector<std::string>;

Records operator+(Records first, const Records &second);

// Feeds the chunks as reads of one terminal: each read is parsed as far as
// it goes, what an unfinished input left waits for the next chunk (it came
// within the wait), and the last read is decided with fNoMoreBytes. Every
// read has the time msNow. Checks the parser's promises on every input
// (progress, bounds, never kNeedMore with fNoMoreBytes, waiting changes
// nothing).
Records FeedChunks(InputParserState *pState, const std::vector<std::string> &chunks, uint32_t msNow);

// Parses input after input from the front of bytes with ParseInputBytes
// until they are used up or an input needs more; returns each input's
// result, and adds the records made to *pRecords when it is given.
std::vector<ParseResult> ParseEachInput(InputParserState *pState, const std::string &bytes, bool fNoMoreBytes,
                                        Records *pRecords = nullptr);

// FeedChunks with a fresh parser.
Records FeedWhole(const std::string &bytes, uint32_t msNow = 1000);

// Whole, cut in two at every offset, and byte by byte: all must give
// expected. Returns the first way of feeding that did not, or "".
std::string FindSplitMismatch(const std::string &bytes, const Records &expected);

// One row of a table: input bytes and the records they must give.
struct Row {
    const char *pszName;
    std::string bytes;
    Records expected;
};

// Every row, fed whole and at every split (FindSplitMismatch).
void ExpectRows(const std::vector<Row> &rows);

// Expected records (one line each, tests/support/record_text.h).
// A key stroke wrapped in the modifier keys its state names, as a console
// host makes it: Shift, Alt, Ctrl down; the key (each UTF-16 unit) down and
// up; the modifiers up in reverse.
Records Key(WORD wVk, WORD wScan, uint32_t cp, DWORD dwState);
// One true key event's record, as the terminal reported it: nothing wrapped.
Records Down(WORD wVk, WORD wScan, WCHAR wch, DWORD dwState);
Records Up(WORD wVk, WORD wScan, WCHAR wch, DWORD dwState);
// A 7-bit character with the US key kAsciiKeys gives it, plus extra state.
Records Char(char ch, DWORD dwExtraState = 0);
// A character with no US key.
Records Text(uint32_t cp, DWORD dwState = 0);
Records UnknownKey();
Records Mouse(SHORT x, SHORT y, DWORD dwButtons, DWORD dwState = 0, DWORD dwFlags = 0);
Records Focus(bool fIn);

// Input bytes.
std::string Esc(const std::string &rest);
std::string Csi(const std::string &rest);
std::string Ss3(const std::string &rest);
// X10/normal mouse report: "CSI M" and three bytes, Cb and 1-based x, y.
std::string X10(int nCode, int x, int y);
