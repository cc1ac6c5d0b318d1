#include "monitor/event_reports.h"

#include <cwchar>

bool DispatchInputRecord(const INPUT_RECORD &irRecord, const VariantProfile &profile)
{
    switch (irRecord.EventType) {
    case KEY_EVENT:
        ReportKeyEvent(irRecord.Event.KeyEvent);
        return true;
    case MOUSE_EVENT:
#ifdef TAMSEL_REPORT_MOUSE
        if (profile.reportMouse)
            ReportMouseEvent(irRecord.Event.MouseEvent);
#else
        (void)profile; // this build has no mouse reporter: mouse records pass in silence
#endif
        return true;
    case WINDOW_BUFFER_SIZE_EVENT:
        ReportResizeEvent(irRecord.Event.WindowBufferSizeEvent);
        return true;
    case MENU_EVENT:
    case FOCUS_EVENT:
        return true;
    default:
        return false;
    }
}

void ReportKeyEvent(KEY_EVENT_RECORD ker)
{
    wprintf(L"Key event: ");
    if (ker.bKeyDown)
        wprintf(L"key pressed\n");
    else
        wprintf(L"key released\n");
}

#ifdef TAMSEL_REPORT_MOUSE
void ReportMouseEvent(MOUSE_EVENT_RECORD mer)
{
    wprintf(L"Mouse event: ");
    // Both fields are compared as whole values: a state with two buttons, or
    // flags with two bits, match none of the named cases.
    switch (mer.dwEventFlags) {
    case 0:
    case DOUBLE_CLICK:
        if (mer.dwButtonState == FROM_LEFT_1ST_BUTTON_PRESSED)
            wprintf(L"left button ");
        else if (mer.dwButtonState == FROM_LEFT_2ND_BUTTON_PRESSED)
            wprintf(L"middle button ");
        else if (mer.dwButtonState == RIGHTMOST_BUTTON_PRESSED)
            wprintf(L"right button ");
        else
            wprintf(L"button ");

        if (mer.dwEventFlags == DOUBLE_CLICK)
            wprintf(L"double click\n");
        else if (mer.dwButtonState == 0)
            wprintf(L"up\n");
        else
            wprintf(L"down\n");
        break;
    case MOUSE_MOVED:
        wprintf(L"mouse moved\n");
        break;
    case MOUSE_WHEELED:
        wprintf(L"vertical mouse wheel\n");
        break;
    case MOUSE_HWHEELED:
        wprintf(L"horizontal mouse wheel\n");
        break;
    default:
        wprintf(L"unknown\n");
        break;
    }
}
#endif

void ReportResizeEvent(WINDOW_BUFFER_SIZE_RECORD wbsr)
{
    wprintf(L"Resize event\n");
    wprintf(L"Console screen buffer is %d columns by %d rows.\n", static_cast<int>(wbsr.dwSize.X),
            static_cast<int>(wbsr.dwSize.Y));
}
