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

// The texts the reports are written in, for the other views, which write the
// same lines. Each ends in its line feed.
inline constexpr wchar_t kKeyEventText[] = L"Key event: ";
const wchar_t *KeyActionText(const KEY_EVENT_RECORD &ker);
#ifdef TAMSEL_REPORT_MOUSE
inline constexpr wchar_t kMouseEventText[] = L"Mouse event: ";
// The button's words (empty where the line names no button) and the rest.
void GetMouseReportTexts(const MOUSE_EVENT_RECORD &mer, const wchar_t **ppszButton,
                         const wchar_t **ppszAction);
#endif
inline constexpr wchar_t kResizeEventText[] = L"Resize event\n";
inline constexpr wchar_t kBufferSizeFormat[] = L"Console screen buffer is %d columns by %d rows.\n";
