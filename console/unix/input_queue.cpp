#include "console/unix/input_queue.h"

#include "console/parser/input_origin.h"

namespace {

// Each input's result, for the facts of its records: the loop takes at most
// one input per record of room, and inputs that make none are few enough to
// wait for the next pass.
ParseResult aResults[kRecordQueueCapacity];

// Drops the mouse records from the c records at pir; returns how many are
// left.
size_t DropMouseRecords(INPUT_RECORD *pir, size_t c)
{
    size_t cKept = 0;
    for (size_t i = 0; i < c; i++) {
        if (pir[i].EventType != MOUSE_EVENT)
            pir[cKept++] = pir[i];
    }
    return cKept;
}

// The same, the records' facts moved with them.
size_t DropMouseRecords(INPUT_RECORD *pir, InputRecordFacts *pFacts, size_t c)
{
    size_t cKept = 0;
    for (size_t i = 0; i < c; i++) {
        if (pir[i].EventType != MOUSE_EVENT) {
            pFacts[cKept] = pFacts[i];
            pir[cKept++] = pir[i];
        }
    }
    return cKept;
}

// The facts of the records the loop wrote, input by input, as each input's
// bytes are still at hand.
void DescribeTakenInputs(const InputSink &room, const uint8_t *pb, size_t cb, const BufferTaken &taken,
                         InputRecordFacts *pFacts)
{
    size_t ib = 0;
    size_t iRecord = 0;
    for (size_t i = 0; i < taken.cInputs && ib < cb; i++) {
        // The loop moves on as ParseInputBuffer says: by a byte at least,
        // never past the bytes.
        size_t cbInput = room.pResults[i].cbConsumed;
        if (cbInput == 0)
            cbInput = 1;
        if (cbInput > cb - ib)
            cbInput = cb - ib;
        size_t cRecords = room.pResults[i].cRecords;
        if (cRecords > kMaxRecordsPerInput)
            cRecords = kMaxRecordsPerInput;
        if (cRecords > taken.cRecords - iRecord)
            cRecords = taken.cRecords - iRecord;
        DescribeInputRecords(pb + ib, cbInput, room.pirRecords + iRecord, cRecords, pFacts + iRecord);
        ib += cbInput;
        iRecord += cRecords;
    }
}

// Without facts the sink is the one it was before there were any: a test of
// fKeepFacts and the facts' place in each call, with the facts' loop inlined
// beside them, made QueueWritten save six registers a call, and that cost the
// text stream's reader some 1.7 % more instructions.
InputSink QueueRoom(void *pContext)
{
    QueueSink &sink = *static_cast<QueueSink *>(pContext);
    size_t cRoom;
    INPUT_RECORD *const pirSpace = RecordQueueSpace(sink.pQueue, &cRoom);
    return {pirSpace, cRoom, nullptr, 0};
}

bool QueueWritten(void *pContext, const InputSink &room, const uint8_t *, size_t, const BufferTaken &taken)
{
    QueueSink &sink = *static_cast<QueueSink *>(pContext);
    // Records that are not queued leave room for more inputs.
    const size_t cRecords =
        sink.fMouseInput ? taken.cRecords : DropMouseRecords(room.pirRecords, taken.cRecords);
    AddSpaceRecords(sink.pQueue, cRecords);
    return RecordQueueRoom(*sink.pQueue) >= kMaxRecordsPerInput;
}

InputSink QueueRoomWithFacts(void *pContext)
{
    QueueSink &sink = *static_cast<QueueSink *>(pContext);
    size_t cRoom;
    INPUT_RECORD *const pirSpace = RecordQueueSpace(sink.pQueue, &cRoom);
    return {pirSpace, cRoom, aResults, cRoom};
}

bool QueueWrittenWithFacts(void *pContext, const InputSink &room, const uint8_t *pb, size_t cb,
                           const BufferTaken &taken)
{
    QueueSink &sink = *static_cast<QueueSink *>(pContext);
    InputRecordFacts *const pFacts = RecordQueueSpaceFacts(sink.pQueue);
    DescribeTakenInputs(room, pb, cb, taken, pFacts);
    const size_t cRecords =
        sink.fMouseInput ? taken.cRecords : DropMouseRecords(room.pirRecords, pFacts, taken.cRecords);
    AddSpaceRecordsWithFacts(sink.pQueue, cRecords);
    return RecordQueueRoom(*sink.pQueue) >= kMaxRecordsPerInput;
}

} // namespace

BufferSink ToBufferSink(QueueSink *pSink)
{
    if (pSink->fKeepFacts)
        return {QueueRoomWithFacts, QueueWrittenWithFacts, pSink};
    return {QueueRoom, QueueWritten, pSink};
}
