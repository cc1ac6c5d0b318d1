#include "console/unix/input_queue.h"

namespace {

// Drops the mouse records from the c records at pir; returns how many are left.
size_t DropMouseRecords(INPUT_RECORD *pir, size_t c)
{
    size_t cKept = 0;
    for (size_t i = 0; i < c; i++) {
        if (pir[i].EventType != MOUSE_EVENT)
            pir[cKept++] = pir[i];
    }
    return cKept;
}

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

} // namespace

BufferSink ToBufferSink(QueueSink *pSink)
{
    return {QueueRoom, QueueWritten, pSink};
}
