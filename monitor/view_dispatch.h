// The one dispatch of the detail and JSON views: which writer a record goes
// to, what is counted, and which types are accepted (those
// DispatchInputRecord accepts). Each view gives its writers.
#pragma once

#include "console/console_api.h"
#include "monitor/record_views.h"
#include "monitor/variant_profile.h"

struct RecordWriters {
    void (*pfnKey)(const KEY_EVENT_RECORD &ker, const RecordPlace &place);
#ifdef TAMSEL_REPORT_MOUSE
    void (*pfnMouse)(const MOUSE_EVENT_RECORD &mer, const RecordPlace &place);
#endif
    void (*pfnSize)(const WINDOW_BUFFER_SIZE_RECORD &wbsr, const RecordPlace &place);
    void (*pfnMenu)(const MENU_EVENT_RECORD &mer, const RecordPlace &place);
    void (*pfnFocus)(const FOCUS_EVENT_RECORD &fer, const RecordPlace &place);
};

bool DispatchInView(const RecordWriters &writers, const INPUT_RECORD &ir, const VariantProfile &profile,
                    const RecordPlace &place, RecordCounts *pCounts);
