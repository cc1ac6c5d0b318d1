/*
 * Builds console records in memory. The key, mouse and resize builders start from RecordOfType's
 * zeroed record and fill in only their own fields, so whatever they leave out reads as 0.
 */
#include "tests/support/record_builders.h"

#include <cstring>

INPUT_RECORD KeyRecord(BOOL bKeyDown)
{
    INPUT_RECORD ir = RecordOfType(KEY_EVENT);
    ir.Event.KeyEvent.bKeyDown = bKeyDown;
    ir.Event.KeyEvent.wRepeatCount = 1;
    return ir;
}

INPUT_RECORD MouseRecord(DWORD dwButtonState, DWORD dwEventFlags)
{
    INPUT_RECORD ir = RecordOfType(MOUSE_EVENT);
    ir.Event.MouseEvent.dwButtonState = dwButtonState;
    ir.Event.MouseEvent.dwEventFlags = dwEventFlags;
    return ir;
}

INPUT_RECORD ResizeRecord(SHORT x, SHORT y)
{
    INPUT_RECORD ir = RecordOfType(WINDOW_BUFFER_SIZE_EVENT);
    ir.Event.WindowBufferSizeEvent.dwSize.X = x;
    ir.Event.WindowBufferSizeEvent.dwSize.Y = y;
    return ir;
}

INPUT_RECORD RecordOfType(WORD wEventType)
{
    INPUT_RECORD ir;
    // The events share a union, so clearing the whole record leaves no stray bytes, whichever type
    // is set.
    std::memset(&ir, 0, sizeof ir);
    ir.EventType = wEventType;
    return ir;
}
