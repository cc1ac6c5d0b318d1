// Feeds arbitrary bytes to the input parser the way the console reader does,
// through the loop it runs (ParseInputBuffer), once whole and once cut where
// the input says, and the cut feed once more through the general grammar
// alone; traps on any broken promise of the parser's contract and on any
// difference between the three.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/parser/input_buffer.h"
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

using ParseFunction = ParseResult (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                      INPUT_RECORD *);
using BufferFunction = BufferTaken (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                       const InputSink &);

// Room for a few inputs at a time: a read also fills the sink, and the loop
// is called again for the rest.
constexpr size_t kSinkInputs = 4;

// One read's bytes parsed as far as they go; returns the bytes taken.
size_t ParseRead(BufferFunction pfnBuffer, ParseFunction pfnParse, InputParserState *pState, const uint8_t *pb,
                 size_t cb, bool fNoMoreBytes, uint32_t msNow, Transcript *pOut)
{
    size_t cbTaken = 0;
    while (cbTaken < cb) {
        INPUT_RECORD rgir[kSinkInputs * kMaxRecordsPerInput];
        ParseResult rgResults[kSinkInputs];
        const BufferTaken taken = pfnBuffer(pState, pb + cbTaken, cb - cbTaken, fNoMoreBytes, msNow,
                                            {rgir, kSinkInputs * kMaxRecordsPerInput, rgResults, kSinkInputs});
        Check(taken.cbTaken <= cb - cbTaken && taken.cRecords <= kSinkInputs * kMaxRecordsPerInput);
        size_t cbInputs = 0;
        const INPUT_RECORD *pir = rgir;
        for (size_t i = 0; i < taken.cInputs; ++i) {
            const ParseResult &result = rgResults[i];
            Check(result.status != ParseStatus::kNeedMore);
            Check(result.cRecords <= kMaxRecordsPerInput);
            Check(result.cbConsumed >= 1 && result.cbConsumed <= cb - cbTaken - cbInputs);
            cbInputs += result.cbConsumed;
            if (result.status == ParseStatus::kInvalid)
                Check(result.cRecords == 2);
            for (size_t j = 0; j < result.cRecords; ++j) {
                CheckRecord(pir[j]);
                Check(pOut->cRecords < kMaxRecordsKept);
                pOut->rgir[pOut->cRecords++] = pir[j];
            }
            pir += result.cRecords;
        }
        Check(cbInputs == taken.cbTaken && static_cast<size_t>(pir - rgir) == taken.cRecords);
        cbTaken += taken.cbTaken;
        if (taken.fNeedMore) {
            Check(!fNoMoreBytes);
            Check(cb - cbTaken < kMaxWaitingBytes);
            // Waiting takes nothing and writes nothing.
            INPUT_RECORD rgirProbe[kMaxRecordsPerInput];
            InputParserState probe = *pState;
            const ParseResult waiting = pfnParse(&probe, pb + cbTaken, cb - cbTaken, fNoMoreBytes, msNow, rgirProbe);
            Check(waiting.status == ParseStatus::kNeedMore && waiting.cbConsumed == 0 && waiting.cRecords == 0);
            Check(std::memcmp(&probe, pState, sizeof(probe)) == 0);
            break;
        }
        Check(taken.cInputs > 0);
    }
    return cbTaken;
}

// The bytes up to cbFirstChunk arrive in the first read; the rest in one
// more, once the parser waits for them or has taken everything. Every read
// has the same time, as reads within one double-click time do: the whole
// and the cut feed see the same clock.
void Feed(BufferFunction pfnBuffer, ParseFunction pfnParse, const uint8_t *pbData, size_t cbData,
          size_t cbFirstChunk, Transcript *pOut)
{
    InputParserState state;
    InitInputParser(&state);
    uint8_t rgbBuffer[kInputBufferBytes];
    size_t cbBuffered = 0;
    size_t iNext = 0;
    pOut->cRecords = 0;
    constexpr uint32_t kReadMs = 1000;
    const size_t rgcbArrived[2] = {cbFirstChunk, cbData};
    for (const size_t cbArrived : rgcbArrived) {
        const size_t cbRead = cbArrived - iNext;
        std::memcpy(rgbBuffer + cbBuffered, pbData + iNext, cbRead);
        cbBuffered += cbRead;
        iNext += cbRead;
        const bool fNoMoreBytes = iNext == cbData;
        const size_t cbTaken =
            ParseRead(pfnBuffer, pfnParse, &state, rgbBuffer, cbBuffered, fNoMoreBytes, kReadMs, pOut);
        std::memmove(rgbBuffer, rgbBuffer + cbTaken, cbBuffered - cbTaken);
        cbBuffered -= cbTaken;
        if (fNoMoreBytes)
            break;
    }
    Check(cbBuffered == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1 || cbData > kInputBufferBytes)
        return 0;
    // The first byte picks the cut; the rest is the terminal's output.
    const size_t cbInput = cbData - 1;
    const uint8_t *pbInput = pbData + 1;
    Feed(ParseInputBuffer, ParseInputBytes, pbInput, cbInput, cbInput, &g_whole);
    const size_t cbCut = cbInput == 0 ? 0 : pbData[0] % (cbInput + 1);
    Feed(ParseInputBuffer, ParseInputBytes, pbInput, cbInput, cbCut, &g_split);
    CheckSameTranscript(g_whole, g_split);
    // The quick path for the common shapes says what the general grammar says.
    Feed(ParseInputBufferGeneral, ParseInputBytes, pbInput, cbInput, cbCut, &g_general);
    CheckSameTranscript(g_split, g_general);
    return 0;
}
