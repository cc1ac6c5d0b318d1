// Feeds arbitrary bytes to the input parser the way the console reader does,
// once whole and once cut where the input says, and the cut feed once more
// through the general grammar alone; traps on any broken promise of the
// parser's contract and on any difference between the three.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/parser/input_parser.h"

namespace {

constexpr size_t kMaxRecordsKept = 4 * kInputBufferBytes * kMaxRecordsPerInput;
// The longest start the parser may wait on: a held sequence, the ESC before
// it and the raw bytes of an X10 report.
constexpr size_t kMaxWaitingBytes = 512;

void Check(bool fOk)
{
    if (!fOk)
        __builtin_trap();
}

void CheckRecord(const INPUT_RECORD &ir)
{
    switch (ir.EventType) {
    case KEY_EVENT:
        // The repeat count is one but where win32-input-mode gives its own.
        Check(ir.Event.KeyEvent.bKeyDown == TRUE || ir.Event.KeyEvent.bKeyDown == FALSE);
        break;
    case MOUSE_EVENT:
        Check(ir.Event.MouseEvent.dwMousePosition.X >= 0 && ir.Event.MouseEvent.dwMousePosition.Y >= 0);
        break;
    case FOCUS_EVENT:
        Check(ir.Event.FocusEvent.bSetFocus == TRUE || ir.Event.FocusEvent.bSetFocus == FALSE);
        break;
    default:
        Check(false);
    }
}

struct Transcript {
    INPUT_RECORD rgir[kMaxRecordsKept];
    size_t cRecords;
};

Transcript g_whole;
Transcript g_split;
Transcript g_general;

bool SameRecord(const INPUT_RECORD &a, const INPUT_RECORD &b)
{
    if (a.EventType != b.EventType)
        return false;
    switch (a.EventType) {
    case KEY_EVENT:
        return std::memcmp(&a.Event.KeyEvent, &b.Event.KeyEvent, sizeof(a.Event.KeyEvent)) == 0;
    case MOUSE_EVENT:
        return std::memcmp(&a.Event.MouseEvent, &b.Event.MouseEvent, sizeof(a.Event.MouseEvent)) == 0;
    default:
        return a.Event.FocusEvent.bSetFocus == b.Event.FocusEvent.bSetFocus;
    }
}

void CheckSameTranscript(const Transcript &a, const Transcript &b)
{
    Check(a.cRecords == b.cRecords);
    for (size_t i = 0; i < a.cRecords; ++i)
        Check(SameRecord(a.rgir[i], b.rgir[i]));
}

// The bytes up to cbFirstChunk have arrived; the rest arrive within the wait
// once the parser asks for more. After the last byte the rest is decided.
using ParseFunction = ParseResult (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                      INPUT_RECORD *);

void Feed(ParseFunction pfnParse, const uint8_t *pbData, size_t cbData, size_t cbFirstChunk, Transcript *pOut)
{
    InputParserState state;
    InitInputParser(&state);
    uint8_t rgbBuffer[kInputBufferBytes];
    size_t cbBuffered = 0;
    size_t iNext = 0;
    size_t cbArrived = cbFirstChunk;
    pOut->cRecords = 0;
    for (;;) {
        const size_t cbSpace = kInputBufferBytes - cbBuffered;
        const size_t cbRead = cbArrived - iNext < cbSpace ? cbArrived - iNext : cbSpace;
        std::memcpy(rgbBuffer + cbBuffered, pbData + iNext, cbRead);
        cbBuffered += cbRead;
        iNext += cbRead;
        if (cbBuffered == 0) {
            if (iNext == cbData)
                return;
            cbArrived = cbData;
            continue;
        }
        const bool fNoMoreBytes = iNext == cbData;
        // The clock follows the stream, so both feeds see the same times.
        const uint32_t msNow = static_cast<uint32_t>((iNext - cbBuffered) * 3);
        INPUT_RECORD rgir[kMaxRecordsPerInput];
        const ParseResult result = pfnParse(&state, rgbBuffer, cbBuffered, fNoMoreBytes, msNow, rgir);
        Check(result.cRecords <= kMaxRecordsPerInput);
        if (result.status == ParseStatus::kNeedMore) {
            Check(!fNoMoreBytes);
            Check(result.cbConsumed == 0 && result.cRecords == 0);
            Check(cbBuffered < kMaxWaitingBytes);
            cbArrived = cbData;
            continue;
        }
        Check(result.cbConsumed >= 1 && result.cbConsumed <= cbBuffered);
        if (result.status == ParseStatus::kInvalid)
            Check(result.cRecords == 2);
        for (size_t i = 0; i < result.cRecords; ++i) {
            CheckRecord(rgir[i]);
            Check(pOut->cRecords < kMaxRecordsKept);
            pOut->rgir[pOut->cRecords++] = rgir[i];
        }
        std::memmove(rgbBuffer, rgbBuffer + result.cbConsumed, cbBuffered - result.cbConsumed);
        cbBuffered -= result.cbConsumed;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1 || cbData > kInputBufferBytes)
        return 0;
    // The first byte picks the cut; the rest is the terminal's output.
    const size_t cbInput = cbData - 1;
    const uint8_t *pbInput = pbData + 1;
    Feed(ParseInputBytes, pbInput, cbInput, cbInput, &g_whole);
    const size_t cbCut = cbInput == 0 ? 0 : pbData[0] % (cbInput + 1);
    Feed(ParseInputBytes, pbInput, cbInput, cbCut, &g_split);
    CheckSameTranscript(g_whole, g_split);
    // The quick path for the common shapes says what the general grammar says.
    Feed(ParseInputBytesGeneral, pbInput, cbInput, cbCut, &g_general);
    CheckSameTranscript(g_split, g_general);
    return 0;
}
