/*
 * Fills the caller's array with a fixed mix of key, mouse, resize, focus and menu records by
 * repeating one pattern until the batch is full, so two builds give the same sequence of records.
 */
#include "bench/report_batch.h"

#include "tests/support/record_builders.h"

void BuildReportBatch(INPUT_RECORD *pirBatch)
{
    // Typing is most of it; clicks, drags, wheel turns and a resize between.
    const INPUT_RECORD rgirPattern[] = {
        KeyRecord(TRUE),
        KeyRecord(FALSE),
        KeyRecord(TRUE),
        KeyRecord(FALSE),
        KeyRecord(TRUE),
        KeyRecord(FALSE),
        MouseRecord(0, 1),
        MouseRecord(0, 1),
        MouseRecord(1, 0),
        MouseRecord(1, 1),
        MouseRecord(0, 0),
        MouseRecord(1, 2),
        MouseRecord(0, 0),
        MouseRecord(2, 0),
        MouseRecord(0, 0),
        MouseRecord(4, 0),
        MouseRecord(0, 0),
        MouseRecord(0x780000, 4),
        MouseRecord(0xFF880000, 8),
        KeyRecord(TRUE),
        KeyRecord(FALSE),
        ResizeRecord(120, 40),
        RecordOfType(FOCUS_EVENT),
        RecordOfType(MENU_EVENT),
        MouseRecord(0, 3),
        KeyRecord(TRUE),
        KeyRecord(FALSE),
        MouseRecord(3, 0),
        KeyRecord(TRUE),
        KeyRecord(FALSE),
        KeyRecord(TRUE),
        KeyRecord(FALSE),
    };
    constexpr size_t cPattern = sizeof(rgirPattern) / sizeof(rgirPattern[0]);
    // The pattern has 32 entries, so it fits the 128 records exactly four times: record 32 is
    // entry 0 again. pirBatch must have room for the whole batch.
    for (size_t i = 0; i < kReportBatchRecords; ++i)
        pirBatch[i] = rgirPattern[i % cPattern];
}
