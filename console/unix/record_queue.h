// A fixed ring of input records, oldest first.
#pragma once

#include <cstddef>

#include "console/console_api.h"
#include "console/input_facts.h"
#include "console/parser/input_parser.h"

// Room for several reads' worth of the monitor's batches, and always for the
// records of at least one more input.
constexpr size_t kRecordQueueCapacity = 512;
static_assert(kRecordQueueCapacity >= 2 * kMaxRecordsPerInput, "the queue holds whole inputs");

// Past the ring's end, room for the records of one input written in place
// (RecordQueueSpace); they are moved to the ring's start as they are added.
constexpr size_t kRecordQueueSlack = kMaxRecordsPerInput;

struct RecordQueue {
    INPUT_RECORD air[kRecordQueueCapacity + kRecordQueueSlack];
    // Each record's facts, at its record's index.
    InputRecordFacts afacts[kRecordQueueCapacity + kRecordQueueSlack];
    size_t iFirst;
    size_t cRecords;
};

void ClearRecordQueue(RecordQueue *pQueue);
// Inline, as the room is looked at before every read's inputs are parsed.
inline size_t RecordQueueRoom(const RecordQueue &queue)
{
    return kRecordQueueCapacity - queue.cRecords;
}
// False, and nothing queued, when the queue is full. pFacts: the record's
// facts, or nullptr when nothing is known of them.
bool PushRecord(RecordQueue *pQueue, const INPUT_RECORD &ir, const InputRecordFacts *pFacts = nullptr);
// Where records can be written in place, behind the last one queued: room
// for *pcRoom of them in a row, never more than the queue has room for, and
// for at least kMaxRecordsPerInput when the queue has.
inline INPUT_RECORD *RecordQueueSpace(RecordQueue *pQueue, size_t *pcRoom)
{
    const size_t iEnd = (pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity;
    const size_t cRoom = kRecordQueueCapacity - pQueue->cRecords;
    const size_t cInARow = kRecordQueueCapacity + kRecordQueueSlack - iEnd;
    *pcRoom = cRoom < cInARow ? cRoom : cInARow;
    return pQueue->air + iEnd;
}
// The facts of the records written at RecordQueueSpace, at the same index.
inline InputRecordFacts *RecordQueueSpaceFacts(RecordQueue *pQueue)
{
    return pQueue->afacts + (pQueue->iFirst + pQueue->cRecords) % kRecordQueueCapacity;
}
// Queues the first c records written at RecordQueueSpace; their facts are
// left unset.
void AddSpaceRecords(RecordQueue *pQueue, size_t c);
// The same with the facts written at RecordQueueSpaceFacts.
void AddSpaceRecordsWithFacts(RecordQueue *pQueue, size_t c);
// Moves up to cMax records, oldest first, to pirOut; returns how many.
size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax);
// The same, and their facts to pFactsOut unless it is nullptr.
size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax, InputRecordFacts *pFactsOut);
