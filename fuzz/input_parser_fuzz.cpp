// Feeds arbitrary bytes to the input parser the way the console reader does,
// through its buffer (ParseBufferedInput), once whole and once cut where
// the input says, and the cut feed once more through the general grammar
// alone; traps on any broken promise of the parser's contract and on any
// difference between the three.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/parser/input_origin.h"
#include "console/parser/input_parser.h"
#include "console/parser/reader_buffer.h"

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
    InputRecordFacts rgFacts[kMaxRecordsKept]; // each record's, from its input's bytes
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
    for (size_t i = 0; i < a.cRecords; ++i) {
        Check(SameRecord(a.rgir[i], b.rgir[i]));
        const InputRecordFacts &fa = a.rgFacts[i];
        const InputRecordFacts &fb = b.rgFacts[i];
        Check(fa.pszVia == fb.pszVia && fa.fSynthesized == fb.fSynthesized && fa.fBytesCut == fb.fBytesCut &&
              fa.cbBytes == fb.cbBytes && std::memcmp(fa.abBytes, fb.abBytes, fa.cbBytes) == 0);
    }
}

using ParseFunction = ParseResult (*)(InputParserState *, const uint8_t *, size_t, bool, uint32_t,
                                      INPUT_RECORD *);
using BufferParser = BufferTaken (*)(ReaderBuffer *, InputParserState *, bool, const BufferSink &);

// Room for a few inputs at a time: a read also fills the sink, and the loop
// is called again for the rest.
constexpr size_t kSinkInputs = 4;

struct CheckingSink {
    INPUT_RECORD rgir[kSinkInputs * kMaxRecordsPerInput];
    ParseResult rgResults[kSinkInputs];
    Transcript *pOut;
};

InputSink CheckingRoom(void *pContext)
{
    CheckingSink &sink = *static_cast<CheckingSink *>(pContext);
    return {sink.rgir, kSinkInputs * kMaxRecordsPerInput, sink.rgResults, kSinkInputs};
}

// Each input's result and records, as the loop wrote them.
bool CheckWritten(void *pContext, const InputSink &room, const uint8_t *pb, size_t cb,
                  const BufferTaken &taken)
{
    Transcript *const pOut = static_cast<CheckingSink *>(pContext)->pOut;
    Check(taken.cbTaken <= cb && taken.cRecords <= room.cRecordRoom && taken.cInputs <= room.cResultRoom);
    size_t cbInputs = 0;
    const INPUT_RECORD *pir = room.pirRecords;
    for (size_t i = 0; i < taken.cInputs; ++i) {
        const ParseResult &result = room.pResults[i];
        Check(result.status != ParseStatus::kNeedMore);
        Check(result.cRecords <= kMaxRecordsPerInput);
        Check(result.cbConsumed >= 1 && result.cbConsumed <= cb - cbInputs);
        if (result.status == ParseStatus::kInvalid)
            Check(result.cRecords == 2);
        InputRecordFacts rgFacts[kMaxRecordsPerInput];
        DescribeInputRecords(pb + cbInputs, result.cbConsumed, pir, result.cRecords, rgFacts);
        cbInputs += result.cbConsumed;
        for (size_t j = 0; j < result.cRecords; ++j) {
            CheckRecord(pir[j]);
            Check(rgFacts[j].pszVia != nullptr && rgFacts[j].cbBytes >= 1);
            Check(pOut->cRecords < kMaxRecordsKept);
            pOut->rgFacts[pOut->cRecords] = rgFacts[j];
            pOut->rgir[pOut->cRecords++] = pir[j];
        }
        pir += result.cRecords;
    }
    Check(cbInputs == taken.cbTaken && static_cast<size_t>(pir - room.pirRecords) == taken.cRecords);
    return true;
}

// One read's bytes parsed as far as they go through the reader's buffer:
// to their end, or to an input that waits, where waiting takes nothing and
// writes nothing.
void ParseRead(BufferParser pfnBuffer, ParseFunction pfnParse, ReaderBuffer *pBuffer,
               InputParserState *pState, bool fNoMoreBytes, Transcript *pOut)
{
    static CheckingSink s_sink;
    s_sink.pOut = pOut;
    const BufferTaken taken = pfnBuffer(pBuffer, pState, fNoMoreBytes, {CheckingRoom, CheckWritten, &s_sink});
    size_t cbLeft;
    const uint8_t *pbLeft = BufferedBytes(*pBuffer, &cbLeft);
    if (!taken.fNeedMore) {
        Check(cbLeft == 0);
        return;
    }
    Check(!fNoMoreBytes);
    Check(cbLeft < kMaxWaitingBytes);
    INPUT_RECORD rgirProbe[kMaxRecordsPerInput];
    InputParserState probe = *pState;
    const ParseResult waiting =
        pfnParse(&probe, pbLeft, cbLeft, fNoMoreBytes, pBuffer->msLastRead, rgirProbe);
    Check(waiting.status == ParseStatus::kNeedMore && waiting.cbConsumed == 0 && waiting.cRecords == 0);
    Check(std::memcmp(&probe, pState, sizeof(probe)) == 0);
}

ReaderBuffer g_buffer;

// The bytes up to cbFirstChunk arrive in the first read; the rest in one
// more, once the parser waits for them or has taken everything. Every read
// has the same time, as reads within one double-click time do: the whole
// and the cut feed see the same clock.
void Feed(BufferParser pfnBuffer, ParseFunction pfnParse, const uint8_t *pbData, size_t cbData,
          size_t cbFirstChunk, Transcript *pOut)
{
    InputParserState state;
    InitInputParser(&state);
    ClearReaderBuffer(&g_buffer);
    size_t iNext = 0;
    pOut->cRecords = 0;
    constexpr uint32_t kReadMs = 1000;
    const size_t rgcbArrived[2] = {cbFirstChunk, cbData};
    for (const size_t cbArrived : rgcbArrived) {
        const size_t cbRead = cbArrived - iNext;
        Check(AppendRead(&g_buffer, pbData + iNext, cbRead, kReadMs) == cbRead);
        iNext += cbRead;
        const bool fNoMoreBytes = iNext == cbData;
        ParseRead(pfnBuffer, pfnParse, &g_buffer, &state, fNoMoreBytes, pOut);
        if (fNoMoreBytes)
            break;
    }
    Check(g_buffer.cbBuffered == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1 || cbData > kInputBufferBytes)
        return 0;
    // The first byte picks the cut; the rest is the terminal's output.
    const size_t cbInput = cbData - 1;
    const uint8_t *pbInput = pbData + 1;
    Feed(ParseBufferedInput, ParseInputBytes, pbInput, cbInput, cbInput, &g_whole);
    const size_t cbCut = cbInput == 0 ? 0 : pbData[0] % (cbInput + 1);
    Feed(ParseBufferedInput, ParseInputBytes, pbInput, cbInput, cbCut, &g_split);
    CheckSameTranscript(g_whole, g_split);
    // The quick path for the common shapes says what the general grammar says.
    Feed(ParseBufferedInputGeneral, ParseInputBytes, pbInput, cbInput, cbCut, &g_general);
    CheckSameTranscript(g_split, g_general);
    return 0;
}
