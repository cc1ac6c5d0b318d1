// A full batch of mixed console records, for the report path.
#pragma once

#include <cstddef>

#include "console/console_api.h"

constexpr size_t kReportBatchRecords = 128;

// Keys down and up, every mouse report, buffer sizes, focus and menu
// records, in a fixed order.
void BuildReportBatch(INPUT_RECORD *pirBatch);
