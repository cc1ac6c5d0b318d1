// A fixed ring of input records, oldest first.
#pragma once

#include <cstddef>

#include "console/console_api.h"
#include "console/parser/input_parser.h"

// Room for several reads' worth of the monitor's batches, and always for the
// records of at least one more input.
constexpr size_t kRecordQueueCapacity = 512;
static_assert(kRecordQueueCapacity >= 2 * kMaxRecordsPerInput, "the queue holds whole inputs");

struct RecordQueue {
    INPUT_RECORD air[kRecordQueueCapacity];
    size_t iFirst;
    size_t cRecords;
};

void ClearRecordQueue(RecordQueue *pQueue);
size_t RecordQueueRoom(const RecordQueue &queue);
// False, and nothing queued, when the queue is full.
bool PushRecord(RecordQueue *pQueue, const INPUT_RECORD &ir);
// As many of the c records at pir as there is room for, in order; returns
// how many.
size_t PushRecords(RecordQueue *pQueue, const INPUT_RECORD *pir, size_t c);
// Moves up to cMax records, oldest first, to pirOut; returns how many.
size_t TakeRecords(RecordQueue *pQueue, INPUT_RECORD *pirOut, size_t cMax);
