#include "console/unix/record_queue.h"

#include <string.h>

namespace {

// Copies c records into the ring from slot i on, round its end.
void CopyIntoRing(INPUT_RECORD *pirRing, size_t i, const INPUT_RECORD *pir, size_t c)
{
    const size_t cToEnd = kRecordQueueCapacity - i;
    const size_t cFirst = c < cToEnd ? c : cToEnd;
    memcpy(pirRing + i, pir, cFirst * sizeof(INPUT_RECORD));
    memcpy(pirRing, pir + cFirst, (c - cFirst) * sizeof(INPUT_RECORD));
}

} // namespace

void ClearRecordQueue(RecordQueue *pQueue)
{
    pQueue->iFirst = 0;
    pQueue->cRecords = 0;
}

size_t RecordQueueRoom(const RecordQueue &queue)
{
    return kRecordQueueCapacity - queue.cRecords;
}

bool PushRecord(RecordQueue *pQueue, const INPUT_RECORD &ir)
{
    if (pQueue->cRecords == kRecordQueueCapacity)
        return false;
    pQueue->air[(pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity] = ir;
    pQueue->cRecords++;
    return true;
}

size_t PushRecords(RecordQueue *pQueue, const INPUT_RECORD *pir, size_t c)
{
    const size_t cRoom = kRecordQueueCapacity - pQueue->cRecords;
    const size_t cPushed = c < cRoom ? c : cRoom;
    CopyIntoRing(pQueue->air, (pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity, pir, cPushed);
    pQueue->cRecords += cPushed;
    return cPushed;
}

size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax)
{
    const size_t cTaken = cMax < pQueue->cRecords ? cMax : pQueue->cRecords;
    const size_t cToEnd = kRecordQueueCapacity - pQueue->iFirst;
    const size_t cFirst = cTaken < cToEnd ? cTaken : cToEnd;
    memcpy(pirOut, pQueue->air + pQueue->iFirst, cFirst * sizeof(INPUT_RECORD));
    memcpy(pirOut + cFirst, pQueue->air, (cTaken - cFirst) * sizeof(INPUT_RECORD));
    pQueue->iFirst = (pQueue->iFirst + cTaken) % kRecordQueueCapacity;
    pQueue->cRecords -= cTaken;
    if (pQueue->cRecords == 0)
        pQueue->iFirst = 0;
    return cTaken;
}
