#include "console/unix/record_queue.h"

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

size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax)
{
    size_t cTaken = 0;
    while (cTaken < cMax && pQueue->cRecords > 0) {
        pirOut[cTaken++] = pQueue->air[pQueue->iFirst];
        pQueue->iFirst = (pQueue->iFirst + 1) % kRecordQueueCapacity;
        pQueue->cRecords--;
    }
    if (pQueue->cRecords == 0)
        pQueue->iFirst = 0;
    return cTaken;
}
