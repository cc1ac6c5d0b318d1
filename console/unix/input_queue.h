// The reader's record queue as the sink of its buffer. Pure: no I/O and no
// clock, so the parser benchmark runs exactly what the reader runs.
#pragma once

#include "console/parser/reader_buffer.h"
#include "console/unix/record_queue.h"

// Inputs are parsed straight into the queue while it has room for the
// records of one more input (RecordQueueSpace); mouse records are queued
// only with fMouseInput. With fKeepFacts each record's facts are queued
// beside it (a view asked for them); without, they are left unset, at no
// cost. fKeepFacts is read when ToBufferSink makes the sink.
struct QueueSink {
    RecordQueue *pQueue;
    bool fMouseInput;
    bool fKeepFacts;
};

BufferSink ToBufferSink(QueueSink *pSink);
