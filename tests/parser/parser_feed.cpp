/*
 * Runs bytes through the input parser and turns the resulting records into text that tests compare
 * with expected lines. ExpectRows feeds each row whole and then in pieces; every feed goes through
 * FeedChunks, which runs the quick path and the general grammar on equal states and compares both
 * records and final state. Below that, FeedChunksTo plays the reader, adding chunks to a buffer,
 * and ParseRead drains it while two callbacks check each result. The remaining helpers build input
 * bytes and expected records. The buffer and sink are static and shared, so feeds cannot overlap.
 */
#include "tests/parser/parser_feed.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/parser/key_table.h"

// Takes the first list by value, so a chain of + keeps appending to a temporary and the operands
// stay unchanged.
Records operator+(Records first, const Records &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

namespace {

using ParseFunction = ParseResult (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                      INPUT_RECORD *);
using BufferParser = BufferTaken (*)(ReaderBuffer *, InputParserState *, bool, const BufferSink &);

// Room for a few inputs at a time, so that every read also fills the sink
// and the loop is called again for the rest.
constexpr size_t kSinkInputs = 3;

// The records of every input, kept as text, and the parser's promises on
// each input checked as it comes.
struct CheckingSink {
    INPUT_RECORD rgir[kSinkInputs * kMaxRecordsPerInput];
    ParseResult rgResults[kSinkInputs];
    Records *pRecords;
};

InputSink CheckingRoom(void *pContext)
{
    CheckingSink &sink = *static_cast<CheckingSink *>(pContext);
    // The sink is reused, so it is filled with junk first: a record that is counted but not
    // written then shows up as nonsense instead of a plausible leftover.
    std::memset(sink.rgir, 0xCC, sizeof(sink.rgir));
    return {sink.rgir, kSinkInputs * kMaxRecordsPerInput, sink.rgResults, kSinkInputs};
}

// Walks the results and the records side by side, since the records of all inputs lie back to
// back. The sums at the end must equal the totals the loop reports.
bool CheckWritten(void *pContext, const InputSink &room, const uint8_t *, size_t cb, const BufferTaken &taken)
{
    CheckingSink &sink = *static_cast<CheckingSink *>(pContext);
    const INPUT_RECORD *pir = room.pirRecords;
    size_t cbInputs = 0;
    for (size_t i = 0; i < taken.cInputs; ++i) {
        const ParseResult &result = room.pResults[i];
        EXPECT_NE(result.status, ParseStatus::kNeedMore);
        EXPECT_LE(result.cRecords, kMaxRecordsPerInput);
        EXPECT_GE(result.cbConsumed, 1u) << "no progress";
        EXPECT_LE(result.cbConsumed, cb - cbInputs);
        cbInputs += result.cbConsumed;
        for (size_t j = 0; j < result.cRecords && j < kMaxRecordsPerInput; ++j)
            sink.pRecords->push_back(DescribeRecord(pir[j]));
        // Limited as in the copy above, so a wrong count fails its check without moving the
        // pointer past that input's share.
        pir += result.cRecords < kMaxRecordsPerInput ? result.cRecords : kMaxRecordsPerInput;
    }
    EXPECT_EQ(cbInputs, taken.cbTaken);
    EXPECT_EQ(static_cast<size_t>(pir - room.pirRecords), taken.cRecords);
    return true;
}

// Parses what is buffered as far as it goes, through the reader's buffer,
// and checks where it stops: at the end of the bytes, or at an input whose
// rest has not come, where waiting takes nothing, writes nothing and
// changes nothing.
void ParseRead(BufferParser pfnBuffer, ParseFunction pfnParse, ReaderBuffer *pBuffer,
               InputParserState *pState, bool fNoMoreBytes, Records *pRecords)
{
    static CheckingSink s_sink;
    s_sink.pRecords = pRecords;
    const BufferTaken taken = pfnBuffer(pBuffer, pState, fNoMoreBytes, {CheckingRoom, CheckWritten, &s_sink});
    size_t cbLeft;
    const uint8_t *pbLeft = BufferedBytes(*pBuffer, &cbLeft);
    if (!taken.fNeedMore) {
        EXPECT_EQ(cbLeft, 0u) << "the loop stopped with room in the sink";
        return;
    }
    EXPECT_FALSE(fNoMoreBytes) << "kNeedMore although no more bytes come";
    // Parses the same leftover bytes again on a copy, so the real state stays untouched and can be
    // compared with the copy afterwards.
    InputParserState probe = *pState;
    INPUT_RECORD rgirProbe[kMaxRecordsPerInput];
    const ParseResult waiting =
        pfnParse(&probe, pbLeft, cbLeft, fNoMoreBytes, pBuffer->msLastRead, rgirProbe);
    EXPECT_EQ(waiting.status, ParseStatus::kNeedMore);
    EXPECT_EQ(waiting.cbConsumed, 0u);
    EXPECT_EQ(waiting.cRecords, 0u);
    EXPECT_EQ(std::memcmp(&probe, pState, sizeof(probe)), 0) << "waiting changed the parser's state";
}

Records FeedChunksTo(BufferParser pfnBuffer, ParseFunction pfnParse, InputParserState *pState,
                     const std::vector<std::string> &chunks, uint32_t msNow)
{
    Records records;
    static ReaderBuffer s_buffer;
    ClearReaderBuffer(&s_buffer);
    // The index has already moved on when ParseRead is called, so only the last chunk is parsed
    // with no more bytes to come. With two chunks the first read sees 1 == 2, false, and the
    // second 2 == 2, true.
    for (size_t iChunk = 0; iChunk < chunks.size();) {
        // A read: the next chunk comes behind what is still buffered, within
        // the wait; after the last, nothing more comes.
        const std::string &chunk = chunks[iChunk++];
        const size_t cbCopied =
            AppendRead(&s_buffer, reinterpret_cast<const uint8_t *>(chunk.data()), chunk.size(), msNow);
        EXPECT_EQ(cbCopied, chunk.size()) << "the reader's buffer would be full";
        ParseRead(pfnBuffer, pfnParse, &s_buffer, pState, iChunk == chunks.size(), &records);
        if (IsReaderBufferFull(s_buffer))
            break; // stuck: the reader would decide it now
    }
    EXPECT_EQ(s_buffer.cbBuffered, 0u) << "bytes left once no more come";
    return records;
}

} // namespace

Records FeedChunks(InputParserState *pState, const std::vector<std::string> &chunks, uint32_t msNow)
{
    // The quick path for the common shapes must say exactly what the
    // general grammar says, down to the state it leaves.
    InputParserState stateGeneral = *pState;
    // Runs first and on the copy, because the second run advances the caller's state.
    const Records general =
        FeedChunksTo(ParseBufferedInputGeneral, ParseInputBytes, &stateGeneral, chunks, msNow);
    const Records records = FeedChunksTo(ParseBufferedInput, ParseInputBytes, pState, chunks, msNow);
    EXPECT_EQ(records, general) << "the quick path and the general grammar differ";
    EXPECT_EQ(std::memcmp(pState, &stateGeneral, sizeof(stateGeneral)), 0)
        << "the quick path and the general grammar leave different states";
    return records;
}

// Calls the parser directly, without the reader's buffer, and keeps one result per input. A wait
// for more bytes is not added to the list, so callers find what was left by summing cbConsumed.
std::vector<ParseResult> ParseEachInput(InputParserState *pState, const std::string &bytes, bool fNoMoreBytes,
                                        Records *pRecords)
{
    std::vector<ParseResult> results;
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(bytes.data());
    size_t cb = bytes.size();
    while (cb > 0) {
        INPUT_RECORD rgir[kMaxRecordsPerInput];
        const ParseResult result = ParseInputBytes(pState, pb, cb, fNoMoreBytes, 0, rgir);
        // Waiting is the one proper reason to stop early. The other two would loop forever or wrap
        // cb below zero, so they fail the check and end the loop too.
        if (result.status == ParseStatus::kNeedMore || result.cbConsumed == 0 || result.cbConsumed > cb) {
            EXPECT_EQ(result.status, ParseStatus::kNeedMore) << "no progress, or past the bytes";
            break;
        }
        results.push_back(result);
        for (size_t i = 0; pRecords != nullptr && i < result.cRecords && i < kMaxRecordsPerInput; ++i)
            pRecords->push_back(DescribeRecord(rgir[i]));
        pb += result.cbConsumed;
        cb -= result.cbConsumed;
    }
    return results;
}

Records FeedWhole(const std::string &bytes, uint32_t msNow)
{
    InputParserState state;
    InitInputParser(&state);
    return FeedChunks(&state, {bytes}, msNow);
}

// Returns an empty string when every way of feeding agrees, or else names the first that does not.
// Three bytes are fed whole, cut at 1 and at 2, then singly, each time from a fresh state.
std::string FindSplitMismatch(const std::string &bytes, const Records &expected)
{
    if (FeedWhole(bytes) != expected)
        return "whole";
    for (size_t i = 1; i < bytes.size(); ++i) {
        InputParserState state;
        InitInputParser(&state);
        if (FeedChunks(&state, {bytes.substr(0, i), bytes.substr(i)}, 1000) != expected) {
            return "split at " + std::to_string(i);
        }
    }
    std::vector<std::string> bytewise;
    for (char ch : bytes)
        bytewise.push_back(std::string(1, ch));
    InputParserState state;
    InitInputParser(&state);
    if (FeedChunks(&state, bytewise, 1000) != expected)
        return "byte by byte";
    return "";
}

Records Down(WORD wVk, WORD wScan, WCHAR wch, DWORD dwState)
{
    return {KeyLine(true, wVk, wScan, wch, dwState)};
}

Records Up(WORD wVk, WORD wScan, WCHAR wch, DWORD dwState)
{
    return {KeyLine(false, wVk, wScan, wch, dwState)};
}

// Modifiers go down in table order and come up in reverse, and each of their records shows the
// state after its own change. For Ctrl+Shift the downs carry Shift, then Shift and Ctrl; the ups
// carry Shift, then nothing. Other bits, such as ENHANCED_KEY, appear only on the key's own
// records.
Records Key(WORD wVk, WORD wScan, uint32_t cp, DWORD dwState)
{
    struct Modifier {
        DWORD dwBit;
        WORD wVk;
        WORD wScan;
    };
    const Modifier rgMods[3] = {
        {SHIFT_PRESSED, 0x10, 0x2A}, {LEFT_ALT_PRESSED, 0x12, 0x38}, {LEFT_CTRL_PRESSED, 0x11, 0x1D}};
    Records records;
    DWORD dwHeld = dwState & (NUMLOCK_ON | SCROLLLOCK_ON | CAPSLOCK_ON); // lock states are on every record
    for (const Modifier &mod : rgMods) {
        if (dwState & mod.dwBit) {
            dwHeld |= mod.dwBit;
            records.push_back(KeyLine(true, mod.wVk, mod.wScan, 0, dwHeld));
        }
    }
    std::vector<WCHAR> units;
    if (cp > 0xFFFF) {
        // For U+1F600 the offset is 0xF600: its upper bits give 0x3D, so 0xD83D, and its low ten
        // bits 0x200, so 0xDE00. Each half gets its own down and up.
        units.push_back(static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10)));
        units.push_back(static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        units.push_back(static_cast<WCHAR>(cp));
    }
    for (WCHAR wch : units) {
        records.push_back(KeyLine(true, wVk, wScan, wch, dwState));
        records.push_back(KeyLine(false, wVk, wScan, wch, dwState));
    }
    for (int i = 2; i >= 0; --i) {
        if (dwState & rgMods[i].dwBit) {
            dwHeld &= ~rgMods[i].dwBit;
            records.push_back(KeyLine(false, rgMods[i].wVk, rgMods[i].wScan, 0, dwHeld));
        }
    }
    return records;
}

Records Char(char ch, DWORD dwExtraState)
{
    // The cast keeps a char above 0x7F from becoming a negative index. The values come from the
    // parser's own table, so changing that table changes this expectation with it.
    const KeyInfo &key = kAsciiKeys[static_cast<uint8_t>(ch)];
    return Key(key.wVk, key.wScan, key.wch, key.dwState | dwExtraState);
}

Records Text(uint32_t cp, DWORD dwState)
{
    return Key(0, 0, cp, dwState);
}

Records UnknownKey()
{
    return Key(0, 0, 0, 0);
}

Records Mouse(SHORT x, SHORT y, DWORD dwButtons, DWORD dwState, DWORD dwFlags)
{
    return {MouseLine(x, y, dwButtons, dwState, dwFlags)};
}

Records Focus(bool fIn)
{
    return {FocusLine(fIn)};
}

std::string Esc(const std::string &rest)
{
    return "\x1b" + rest;
}
std::string Csi(const std::string &rest)
{
    return "\x1b[" + rest;
}
std::string Ss3(const std::string &rest)
{
    return "\x1bO" + rest;
}

// Coordinates are the report's own, counted from 1. Each sum must fit one byte, so 223 is the
// largest value that does not wrap.
std::string X10(int nCode, int x, int y)
{
    return Csi("M") + static_cast<char>(nCode + 32) + static_cast<char>(x + 32) + static_cast<char>(y + 32);
}

void ExpectRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        // Compared here first because a failure then prints both record lists, while the split
        // check names only the place.
        EXPECT_EQ(FeedWhole(row.bytes), row.expected);
        EXPECT_EQ(FindSplitMismatch(row.bytes, row.expected), "");
    }
}
