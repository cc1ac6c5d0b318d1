/*
 * Writes the default view's reports and holds the wording the other views share.
 * DispatchInputRecord picks a reporter by the record's type, and its result tells the caller
 * whether the run may go on. KeyActionText and GetMouseReportTexts choose words without writing
 * them, so the detail and JSON views can build their own lines from the same text.
 */
#include "monitor/event_reports.h"

#include <cwchar>

bool DispatchInputRecord(const INPUT_RECORD &irRecord, const VariantProfile &profile)
{
    switch (irRecord.EventType) {
    case KEY_EVENT:
        ReportKeyEvent(irRecord.Event.KeyEvent);
        return true;
    // Mouse records are accepted even where they are not reported, so a mouse event does not end
    // the run.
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
    // Known types without a report in this view; returning false for them would stop the run at a
    // focus change.
    case MENU_EVENT:
    case FOCUS_EVENT:
        return true;
    // The caller answers false with FailAndExit, which puts the old mode back.
    default:
        return false;
    }
}

// The result is a literal, so it needs no freeing. It must keep its closing line feed, which the
// JSON view cuts off by length, and hold no percent sign, as ReportKeyEvent uses it as a format.
const wchar_t *KeyActionText(const KEY_EVENT_RECORD &ker)
{
    return ker.bKeyDown ? L"key pressed\n" : L"key released\n";
}

void ReportKeyEvent(KEY_EVENT_RECORD ker)
{
    wprintf(kKeyEventText);
    wprintf(KeyActionText(ker));
}

#ifdef TAMSEL_REPORT_MOUSE
void GetMouseReportTexts(const MOUSE_EVENT_RECORD &mer, const wchar_t **ppszButton,
                         const wchar_t **ppszAction)
{
    *ppszButton = L"";
    // Both fields are compared as whole values: a state with two buttons, or
    // flags with two bits, match none of the named cases.
    switch (mer.dwEventFlags) {
    // With flags 0, state 0x1 gives "left button down", two buttons at once (0x3) give "button
    // down", and state 0 gives "button up".
    case 0:
    case DOUBLE_CLICK:
        if (mer.dwButtonState == FROM_LEFT_1ST_BUTTON_PRESSED)
            *ppszButton = L"left button ";
        else if (mer.dwButtonState == FROM_LEFT_2ND_BUTTON_PRESSED)
            *ppszButton = L"middle button ";
        else if (mer.dwButtonState == RIGHTMOST_BUTTON_PRESSED)
            *ppszButton = L"right button ";
        else
            *ppszButton = L"button ";

        if (mer.dwEventFlags == DOUBLE_CLICK)
            *ppszAction = L"double click\n";
        else if (mer.dwButtonState == 0)
            *ppszAction = L"up\n";
        else
            *ppszAction = L"down\n";
        break;
    case MOUSE_MOVED:
        *ppszAction = L"mouse moved\n";
        break;
    case MOUSE_WHEELED:
        *ppszAction = L"vertical mouse wheel\n";
        break;
    case MOUSE_HWHEELED:
        *ppszAction = L"horizontal mouse wheel\n";
        break;
    // Flags with two bits, such as a move together with a double click, end here. The button's
    // words stay empty.
    default:
        *ppszAction = L"unknown\n";
        break;
    }
}

void ReportMouseEvent(MOUSE_EVENT_RECORD mer)
{
    const wchar_t *pszButton;
    const wchar_t *pszAction;
    GetMouseReportTexts(mer, &pszButton, &pszAction);
    wprintf(kMouseEventText);
    // Moves, wheel turns and unknown flags name no button.
    if (*pszButton != L'\0')
        wprintf(pszButton);
    wprintf(pszAction);
}
#endif

// Writes two lines, the event and then the size. The format takes two ints, columns first.
void ReportResizeEvent(WINDOW_BUFFER_SIZE_RECORD wbsr)
{
    wprintf(kResizeEventText);
    wprintf(kBufferSizeFormat, static_cast<int>(wbsr.dwSize.X), static_cast<int>(wbsr.dwSize.Y));
}
