// The reader's bytes parsed straight into its record queue: every record
// handed out in order, with its facts when they are kept, across the ring's end and its slack,
// whatever the reads and the monitor's batches, and the mouse's only while
// it is on.
#include "console/unix/input_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/parser/input_origin.h"
#include "tests/support/record_text.h"
#include "tests/support/sgr_mouse.h"

namespace {

// Keys of two records and of up to six (Ctrl+Shift+Alt), mouse reports of
// one, focus reports and wheel releases of none between them: inputs of
// every size meet the ring's end.
std::string MixedInput()
{
    std::string bytes;
    for (unsigned i = 0; i < 700; ++i) {
        bytes += "ab";
        bytes += "\x1b[1;8C"; // Shift+Alt+Ctrl+Right: eight records
        bytes += Sgr(35, 1 + i % 200, 1 + i % 50, true);
        bytes += "Z\x1b[I";
        bytes += Sgr(64, 3, 4, false); // a wheel release makes no record
        bytes += "\xc3\xa9\x1b[15;5~";
        bytes += "\x1b[97;5u\x1bOQ\x1b[65;30;97;1;0;1_";
    }
    return bytes;
}

// A record with its facts, as a line.
std::string DescribeWithFacts(const INPUT_RECORD &ir, const InputRecordFacts &facts)
{
    std::string text =
        DescribeRecord(ir) + " via=" + (facts.pszVia != nullptr ? facts.pszVia : "?") + " bytes=";
    for (size_t i = 0; i < facts.cbBytes; ++i)
        text += "0123456789abcdef"[facts.abBytes[i] >> 4], text += "0123456789abcdef"[facts.abBytes[i] & 0xF];
    return text + (facts.fBytesCut ? "..." : "") + (facts.fSynthesized ? " synthesized" : "");
}

// What the general grammar makes of the bytes, fed whole, one input at a
// time, each input's records with the facts of its own bytes if they are
// kept.
std::vector<std::string> Expected(const std::string &bytes, bool fMouseInput, bool fKeepFacts)
{
    InputParserState state;
    InitInputParser(&state);
    std::vector<std::string> records;
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(bytes.data());
    size_t cbTaken = 0;
    while (cbTaken < bytes.size()) {
        INPUT_RECORD rgir[kMaxRecordsPerInput];
        ParseResult result;
        const BufferTaken taken = ParseInputBufferGeneral(&state, pb + cbTaken, bytes.size() - cbTaken, true,
                                                          0, {rgir, kMaxRecordsPerInput, &result, 1});
        EXPECT_EQ(taken.cInputs, 1u);
        InputRecordFacts rgFacts[kMaxRecordsPerInput];
        DescribeInputRecords(pb + cbTaken, taken.cbTaken, rgir, taken.cRecords, rgFacts);
        for (size_t i = 0; i < taken.cRecords; ++i) {
            if (fMouseInput || rgir[i].EventType != MOUSE_EVENT)
                records.push_back(fKeepFacts ? DescribeWithFacts(rgir[i], rgFacts[i])
                                             : DescribeRecord(rgir[i]));
        }
        cbTaken += taken.cbTaken;
    }
    return records;
}

// What the monitor's read takes from the queue, at most cMax records, and
// their facts if they are kept.
size_t HandOut(RecordQueue *pQueue, size_t cMax, bool fKeepFacts, std::vector<std::string> *pRecords)
{
    INPUT_RECORD rgir[kRecordQueueCapacity];
    if (!fKeepFacts) {
        const size_t cTaken = TakeRecords(pQueue, rgir, cMax);
        for (size_t i = 0; i < cTaken; ++i)
            pRecords->push_back(DescribeRecord(rgir[i]));
        return cTaken;
    }
    InputRecordFacts rgFacts[kRecordQueueCapacity];
    const size_t cTaken = TakeRecords(pQueue, rgir, cMax, rgFacts);
    for (size_t i = 0; i < cTaken; ++i)
        pRecords->push_back(DescribeWithFacts(rgir[i], rgFacts[i]));
    return cTaken;
}

// The bytes in reads of up to cbRead into the reader's buffer, each parsed
// into the queue as far as it has room, the monitor taking cBatch records
// whenever it is full, and all of it at the end.
std::vector<std::string> ThroughTheQueue(const std::string &bytes, size_t cbRead, size_t cBatch,
                                         bool fMouseInput, bool fKeepFacts)
{
    InputParserState state;
    InitInputParser(&state);
    static RecordQueue s_queue;
    ClearRecordQueue(&s_queue);
    static ReaderBuffer s_buffer;
    ClearReaderBuffer(&s_buffer);
    QueueSink queueSink = {&s_queue, fMouseInput, fKeepFacts};
    const BufferSink sink = ToBufferSink(&queueSink);
    std::vector<std::string> records;
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(bytes.data());
    size_t iRead = 0;
    while (iRead < bytes.size()) {
        iRead += AppendRead(&s_buffer, pb + iRead, std::min(cbRead, bytes.size() - iRead), 0);
        const bool fNoMoreBytes = iRead == bytes.size();
        for (;;) {
            const BufferTaken taken = ParseBufferedInput(&s_buffer, &state, fNoMoreBytes, sink);
            EXPECT_FALSE(taken.fNeedMore && fNoMoreBytes);
            if (taken.fNeedMore || s_buffer.cbBuffered == 0)
                break;
            // Stopped for room: never with room for one more input.
            EXPECT_LT(RecordQueueRoom(s_queue), kMaxRecordsPerInput);
            EXPECT_GT(HandOut(&s_queue, cBatch, fKeepFacts, &records), 0u);
        }
    }
    EXPECT_EQ(s_buffer.cbBuffered, 0u);
    while (HandOut(&s_queue, cBatch, fKeepFacts, &records) > 0) {
    }
    return records;
}

TEST(QueueSink, HandsOutWhatTheLoopMakesWhateverTheReadsAndBatches)
{
    const std::string bytes = MixedInput();
    // Without facts the queue takes a path of its own (records alone).
    for (const bool fKeepFacts : {true, false}) {
        for (const bool fMouseInput : {true, false}) {
            const std::vector<std::string> expected = Expected(bytes, fMouseInput, fKeepFacts);
            ASSERT_GT(expected.size(), 4 * kRecordQueueCapacity) << "the ring must go round";
            for (const size_t cbRead : {size_t{1}, size_t{7}, size_t{500}, kInputBufferBytes}) {
                for (const size_t cBatch : {size_t{1}, size_t{13}, size_t{128}}) {
                    SCOPED_TRACE("facts " + std::to_string(fKeepFacts) + ", mouse " +
                                 std::to_string(fMouseInput) + ", reads of " + std::to_string(cbRead) +
                                 ", batches of " + std::to_string(cBatch));
                    EXPECT_EQ(ThroughTheQueue(bytes, cbRead, cBatch, fMouseInput, fKeepFacts), expected);
                }
            }
        }
    }
}

TEST(QueueSink, TakesNothingWithoutRoomForOneMoreInput)
{
    static RecordQueue s_queue;
    ClearRecordQueue(&s_queue);
    INPUT_RECORD ir;
    std::memset(&ir, 0, sizeof(ir));
    ir.EventType = FOCUS_EVENT;
    while (RecordQueueRoom(s_queue) >= kMaxRecordsPerInput)
        ASSERT_TRUE(PushRecord(&s_queue, ir));
    InputParserState state;
    InitInputParser(&state);
    static ReaderBuffer s_buffer;
    ClearReaderBuffer(&s_buffer);
    const uint8_t rgb[] = {'a', 'b'};
    ASSERT_EQ(AppendRead(&s_buffer, rgb, sizeof(rgb), 0), sizeof(rgb));
    QueueSink queueSink = {&s_queue, true, false};
    const BufferTaken taken = ParseBufferedInput(&s_buffer, &state, true, ToBufferSink(&queueSink));
    EXPECT_EQ(taken.cbTaken, 0u);
    EXPECT_FALSE(taken.fNeedMore);
    EXPECT_EQ(s_buffer.cbBuffered, sizeof(rgb));
    // One record handed out makes room for one input: 'a' is queued, and
    // 'b' waits, its room looked at before it.
    ASSERT_EQ(RecordQueueRoom(s_queue), kMaxRecordsPerInput - 1);
    INPUT_RECORD rgir[kMaxRecordsPerInput];
    EXPECT_EQ(TakeRecords(&s_queue, rgir, 1), 1u);
    EXPECT_EQ(ParseBufferedInput(&s_buffer, &state, true, ToBufferSink(&queueSink)).cbTaken, 1u);
    EXPECT_EQ(RecordQueueRoom(s_queue), kMaxRecordsPerInput - 2);
    EXPECT_EQ(s_buffer.cbBuffered, 1u);
}

} // namespace
