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

} // namespace

BufferTaken QueueParsedInput(RecordQueue *pQueue, InputParserState *pState, const uint8_t *pb, size_t cb,
                             bool fNoMoreBytes, uint32_t msNow, bool fMouseInput)
{
    BufferTaken total = {0, 0, 0, false};
    // Records that are not queued leave room for more inputs.
    while (total.cbTaken < cb && !total.fNeedMore && RecordQueueRoom(*pQueue) >= kMaxRecordsPerInput) {
        // Straight into the queue, with no copy on the way.
        size_t cRoom;
        INPUT_RECORD *const pirSpace = RecordQueueSpace(pQueue, &cRoom);
        const BufferTaken taken = ParseInputBuffer(pState, pb + total.cbTaken, cb - total.cbTaken, fNoMoreBytes,
                                                   msNow, {pirSpace, cRoom, nullptr, 0});
        const size_t cRecords = fMouseInput ? taken.cRecords : DropMouseRecords(pirSpace, taken.cRecords);
        AddSpaceRecords(pQueue, cRecords);
        total.cbTaken += taken.cbTaken;
        total.cRecords += cRecords;
        total.cInputs += taken.cInputs;
        total.fNeedMore = taken.fNeedMore;
    }
    return total;
}
