/*
 * Hands each record to the writer for its type, then counts it, and tells the caller whether the
 * type was accepted.
 */
#include "monitor/view_dispatch.h"

bool DispatchInView(const RecordWriters &writers, const INPUT_RECORD &ir, const VariantProfile &profile,
                    const RecordPlace &place, RecordCounts *pCounts)
{
    switch (ir.EventType) {
    case KEY_EVENT:
        writers.pfnKey(ir.Event.KeyEvent, place);
        pCounts->cKey++;
        return true;
    case MOUSE_EVENT:
#ifdef TAMSEL_REPORT_MOUSE
        if (profile.reportMouse) {
            writers.pfnMouse(ir.Event.MouseEvent, place);
            pCounts->cMouse++;
        }
#else
        (void)profile; // this build has no mouse reporter: mouse records pass in silence
#endif
        // Accepted even when nothing was written: a mouse record the profile does not report is
        // neither counted nor refused.
        return true;
    case WINDOW_BUFFER_SIZE_EVENT:
        writers.pfnSize(ir.Event.WindowBufferSizeEvent, place);
        pCounts->cSize++;
        return true;
    case MENU_EVENT:
        writers.pfnMenu(ir.Event.MenuEvent, place);
        pCounts->cMenu++;
        return true;
    case FOCUS_EVENT:
        writers.pfnFocus(ir.Event.FocusEvent, place);
        pCounts->cFocus++;
        return true;
    default:
        // No writer ran and no count changed; reporting the type is left to the caller.
        return false;
    }
}
