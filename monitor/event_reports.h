// One console input record -> its report on standard output.
#pragma once

#include "console/console_api.h"
#include "monitor/variant_profile.h"

// Writes the record's report, if its type has one under the profile. Returns
// true when the type is accepted (reported or passed over in silence), false
// when it is not; the caller ends the run then.
bool DispatchInputRecord(const INPUT_RECORD &irRecord, const VariantProfile &profile);

void ReportKeyEvent(KEY_EVENT_RECORD ker);
#ifdef TAMSEL_REPORT_MOUSE
void ReportMouseEvent(MOUSE_EVENT_RECORD mer);
#endif
void ReportResizeEvent(WINDOW_BUFFER_SIZE_RECORD wbsr);
