/*
 * Queues input records in a fixed ring, with each record's facts at the same index of a second
 * array. Records enter one at a time by copy, or in bulk by being written in place behind the last
 * one and then counted in; they leave oldest first. iFirst and cRecords alone say which slots are
 * live, so facts are copied before the step on the records changes those two.
 */
#include "console/unix/record_queue.h"

#include <string.h>

void ClearRecordQueue(RecordQueue *pQueue)
{
    pQueue->iFirst = 0;
    pQueue->cRecords = 0;
}

bool PushRecord(RecordQueue *pQueue, const INPUT_RECORD &ir, const InputRecordFacts *pFacts)
{
    if (pQueue->cRecords == kRecordQueueCapacity)
        return false;
    const size_t iEnd = (pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity;
    pQueue->air[iEnd] = ir;
    pQueue->afacts[iEnd] = pFacts != nullptr ? *pFacts : InputRecordFacts{};
    pQueue->cRecords++;
    return true;
}

// Without facts the queue moves and copies its records alone, as the
// default view's reader wants: the facts are not looked at.
void AddSpaceRecords(RecordQueue *pQueue, size_t c)
{
    // The caller keeps c within the room RecordQueueSpace gave: with iEnd 510 and c 5, slots 512
    // to 514 move to 0 to 2.
    const size_t iEnd = (pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity;
    // What went past the ring's end belongs at its start, which was free.
    if (iEnd + c > kRecordQueueCapacity)
        memcpy(pQueue->air, pQueue->air + kRecordQueueCapacity,
               (iEnd + c - kRecordQueueCapacity) * sizeof(INPUT_RECORD));
    pQueue->cRecords += c;
}

void AddSpaceRecordsWithFacts(RecordQueue *pQueue, size_t c)
{
    const size_t iEnd = (pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity;
    if (iEnd + c > kRecordQueueCapacity)
        memcpy(pQueue->afacts, pQueue->afacts + kRecordQueueCapacity,
               (iEnd + c - kRecordQueueCapacity) * sizeof(InputRecordFacts));
    AddSpaceRecords(pQueue, c);
}

size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax)
{
    const size_t cTaken = cMax < pQueue->cRecords ? cMax : pQueue->cRecords;
    const size_t cToEnd = kRecordQueueCapacity - pQueue->iFirst;
    // With iFirst 510 and five taken, two come from the ring's end and three from its start.
    const size_t cFirst = cTaken < cToEnd ? cTaken : cToEnd;
    memcpy(pirOut, pQueue->air + pQueue->iFirst, cFirst * sizeof(INPUT_RECORD));
    memcpy(pirOut + cFirst, pQueue->air, (cTaken - cFirst) * sizeof(INPUT_RECORD));
    pQueue->iFirst = (pQueue->iFirst + cTaken) % kRecordQueueCapacity;
    pQueue->cRecords -= cTaken;
    // An emptied ring starts over at 0, so the next in-place write gets all its room in a row.
    if (pQueue->cRecords == 0)
        pQueue->iFirst = 0;
    return cTaken;
}

size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax, InputRecordFacts *pFactsOut)
{
    if (pFactsOut != nullptr) {
        const size_t cTaken = cMax < pQueue->cRecords ? cMax : pQueue->cRecords;
        const size_t cToEnd = kRecordQueueCapacity - pQueue->iFirst;
        const size_t cFirst = cTaken < cToEnd ? cTaken : cToEnd;
        memcpy(pFactsOut, pQueue->afacts + pQueue->iFirst, cFirst * sizeof(InputRecordFacts));
        memcpy(pFactsOut + cFirst, pQueue->afacts, (cTaken - cFirst) * sizeof(InputRecordFacts));
    }
    return TakeRecords(pQueue, pirOut, cMax);
}
