#include "tests/parser/parser_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/parser/key_table.h"

namespace {


std::string Hex(uint32_t u, int cDigits)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%0*X", cDigits, static_cast<unsigned>(u));
    return sz;
}

} // namespace

Records operator+(Records first, const Records &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::string DescribeRecord(const INPUT_RECORD &ir)
{
    switch (ir.EventType) {
    case KEY_EVENT: {
        const KEY_EVENT_RECORD &ker = ir.Event.KeyEvent;
        std::string s = KeyRecord(ker.bKeyDown != FALSE, ker.wVirtualKeyCode, ker.wVirtualScanCode,
                                  ker.uChar.UnicodeChar, ker.dwControlKeyState);
        if (ker.wRepeatCount != 1)
            s += " repeat=" + std::to_string(ker.wRepeatCount);
        if (ker.bKeyDown != FALSE && ker.bKeyDown != TRUE)
            s += " bKeyDown=" + std::to_string(ker.bKeyDown);
        return s;
    }
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD &mer = ir.Event.MouseEvent;
        return Mouse(mer.dwMousePosition.X, mer.dwMousePosition.Y, mer.dwButtonState, mer.dwControlKeyState,
                     mer.dwEventFlags)[0];
    }
    case FOCUS_EVENT:
        return Focus(ir.Event.FocusEvent.bSetFocus == TRUE)[0];
    default:
        return "event type " + std::to_string(ir.EventType);
    }
}

namespace {

using ParseFunction = ParseResult (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                      INPUT_RECORD *);
using BufferFunction = BufferTaken (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                       const InputSink &);

// Room for a few inputs at a time, so that every read also fills the sink
// and the loop is called again for the rest.
constexpr size_t kSinkInputs = 3;

// Parses what is buffered as far as it goes, through the loop every caller
// runs, and checks the parser's promises on each input and where it stops.
// Returns the bytes taken.
size_t ParseBuffered(BufferFunction pfnBuffer, ParseFunction pfnParse, InputParserState *pState,
                     const uint8_t *pb, size_t cb, bool fNoMoreBytes, uint32_t msNow, Records *pRecords)
{
    size_t cbTaken = 0;
    while (cbTaken < cb) {
        INPUT_RECORD rgir[kSinkInputs * kMaxRecordsPerInput];
        std::memset(rgir, 0xCC, sizeof(rgir));
        ParseResult rgResults[kSinkInputs];
        const BufferTaken taken = pfnBuffer(pState, pb + cbTaken, cb - cbTaken, fNoMoreBytes, msNow,
                                            {rgir, kSinkInputs * kMaxRecordsPerInput, rgResults, kSinkInputs});
        const INPUT_RECORD *pir = rgir;
        size_t cbInputs = 0;
        for (size_t i = 0; i < taken.cInputs; ++i) {
            const ParseResult &result = rgResults[i];
            EXPECT_NE(result.status, ParseStatus::kNeedMore);
            EXPECT_LE(result.cRecords, kMaxRecordsPerInput);
            EXPECT_GE(result.cbConsumed, 1u) << "no progress";
            EXPECT_LE(result.cbConsumed, cb - cbTaken - cbInputs);
            cbInputs += result.cbConsumed;
            for (size_t j = 0; j < result.cRecords && j < kMaxRecordsPerInput; ++j)
                pRecords->push_back(DescribeRecord(pir[j]));
            pir += result.cRecords < kMaxRecordsPerInput ? result.cRecords : kMaxRecordsPerInput;
        }
        EXPECT_EQ(cbInputs, taken.cbTaken);
        EXPECT_EQ(static_cast<size_t>(pir - rgir), taken.cRecords);
        cbTaken += taken.cbTaken;
        if (taken.fNeedMore) {
            EXPECT_FALSE(fNoMoreBytes) << "kNeedMore although no more bytes come";
            // Waiting takes nothing, writes nothing and changes nothing.
            InputParserState probe = *pState;
            INPUT_RECORD rgirProbe[kMaxRecordsPerInput];
            const ParseResult waiting = pfnParse(&probe, pb + cbTaken, cb - cbTaken, fNoMoreBytes, msNow, rgirProbe);
            EXPECT_EQ(waiting.status, ParseStatus::kNeedMore);
            EXPECT_EQ(waiting.cbConsumed, 0u);
            EXPECT_EQ(waiting.cRecords, 0u);
            EXPECT_EQ(std::memcmp(&probe, pState, sizeof(probe)), 0) << "waiting changed the parser's state";
            break;
        }
        if (taken.cInputs == 0) {
            ADD_FAILURE() << "the loop took nothing";
            break;
        }
    }
    return cbTaken;
}

Records FeedChunksTo(BufferFunction pfnBuffer, ParseFunction pfnParse, InputParserState *pState,
                     const std::vector<std::string> &chunks, uint32_t msNow)
{
    Records records;
    uint8_t rgbBuffer[kInputBufferBytes];
    size_t cbBuffered = 0;
    for (size_t iChunk = 0; iChunk < chunks.size();) {
        // A read: the next chunk comes behind what is still buffered, within
        // the wait; after the last, nothing more comes.
        const std::string &chunk = chunks[iChunk++];
        const size_t cbCopy = std::min(chunk.size(), kInputBufferBytes - cbBuffered);
        EXPECT_EQ(cbCopy, chunk.size()) << "the reader's buffer would be full";
        std::memcpy(rgbBuffer + cbBuffered, chunk.data(), cbCopy);
        cbBuffered += cbCopy;
        const bool fNoMoreBytes = iChunk == chunks.size();
        const size_t cbTaken =
            ParseBuffered(pfnBuffer, pfnParse, pState, rgbBuffer, cbBuffered, fNoMoreBytes, msNow, &records);
        std::memmove(rgbBuffer, rgbBuffer + cbTaken, cbBuffered - cbTaken);
        cbBuffered -= cbTaken;
        if (cbBuffered == kInputBufferBytes)
            break; // stuck: the reader would decide it now
    }
    EXPECT_EQ(cbBuffered, 0u) << "bytes left once no more come";
    return records;
}

} // namespace

Records FeedChunks(InputParserState *pState, const std::vector<std::string> &chunks, uint32_t msNow)
{
    // The quick path for the common shapes must say exactly what the
    // general grammar says, down to the state it leaves.
    InputParserState stateGeneral = *pState;
    const Records general =
        FeedChunksTo(ParseInputBufferGeneral, ParseInputBytes, &stateGeneral, chunks, msNow);
    const Records records = FeedChunksTo(ParseInputBuffer, ParseInputBytes, pState, chunks, msNow);
    EXPECT_EQ(records, general) << "the quick path and the general grammar differ";
    EXPECT_EQ(std::memcmp(pState, &stateGeneral, sizeof(stateGeneral)), 0)
        << "the quick path and the general grammar leave different states";
    return records;
}

Records FeedWhole(const std::string &bytes, uint32_t msNow)
{
    InputParserState state;
    InitInputParser(&state);
    return FeedChunks(&state, {bytes}, msNow);
}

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

std::string KeyRecord(bool fDown, WORD wVk, WORD wScan, WCHAR wch, DWORD dwState)
{
    return std::string(fDown ? "key down" : "key up  ") + " vk=" + Hex(wVk, 2) + " scan=" + Hex(wScan, 2) +
           " char=" + Hex(wch, 4) + " state=" + Hex(dwState, 4);
}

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
            records.push_back(KeyRecord(true, mod.wVk, mod.wScan, 0, dwHeld));
        }
    }
    std::vector<WCHAR> units;
    if (cp > 0xFFFF) {
        units.push_back(static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10)));
        units.push_back(static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        units.push_back(static_cast<WCHAR>(cp));
    }
    for (WCHAR wch : units) {
        records.push_back(KeyRecord(true, wVk, wScan, wch, dwState));
        records.push_back(KeyRecord(false, wVk, wScan, wch, dwState));
    }
    for (int i = 2; i >= 0; --i) {
        if (dwState & rgMods[i].dwBit) {
            dwHeld &= ~rgMods[i].dwBit;
            records.push_back(KeyRecord(false, rgMods[i].wVk, rgMods[i].wScan, 0, dwHeld));
        }
    }
    return records;
}

Records Char(char ch, DWORD dwExtraState)
{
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
    return {"mouse x=" + std::to_string(x) + " y=" + std::to_string(y) + " buttons=" + Hex(dwButtons, 8) +
            " state=" + Hex(dwState, 4) + " flags=" + Hex(dwFlags, 1)};
}

Records Focus(bool fIn)
{
    return {fIn ? "focus in" : "focus out"};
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

std::string X10(int nCode, int x, int y)
{
    return Csi("M") + static_cast<char>(nCode + 32) + static_cast<char>(x + 32) + static_cast<char>(y + 32);
}

void ExpectRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pszName);
        EXPECT_EQ(FeedWhole(row.bytes), row.expected);
        EXPECT_EQ(FindSplitMismatch(row.bytes, row.expected), "");
    }
}
