/*
 * Works out the texts of a record's report in the order they are written. The event type picks the
 * opening piece, and the key state or the mouse flags pick what follows. The caller's array needs
 * room for kMaxPiecesPerRecord entries; those past the returned count are left untouched.
 */
#include "tests/support/report_pieces.h"

size_t ReportPiecesOf(const INPUT_RECORD &ir, ReportPiece *pPieces)
{
    switch (ir.EventType) {
    case KEY_EVENT:
        pPieces[0] = {L"Key event: ", false, 0, 0};
        pPieces[1] = {ir.Event.KeyEvent.bKeyDown ? L"key pressed\n" : L"key released\n", false, 0, 0};
        return 2;
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD &mer = ir.Event.MouseEvent;
        pPieces[0] = {L"Mouse event: ", false, 0, 0};
        // The flags are compared as a whole, not bit by bit, so a combination of two flags ends up
        // as "unknown".
        switch (mer.dwEventFlags) {
        case 0:
        case DOUBLE_CLICK: {
            // The button state is also compared whole: 2 is the right button, but 3, left and
            // right together, gives the plain "button ". So does 0, which makes a release read
            // "button up".
            const wchar_t *pszButton = mer.dwButtonState == 1   ? L"left button "
                                       : mer.dwButtonState == 4 ? L"middle button "
                                       : mer.dwButtonState == 2 ? L"right button "
                                                                : L"button ";
            pPieces[1] = {pszButton, false, 0, 0};
            // The double click is tested first, so it wins whatever the button state is.
            const wchar_t *pszWhat = mer.dwEventFlags == DOUBLE_CLICK ? L"double click\n"
                                     : mer.dwButtonState == 0         ? L"up\n"
                                                                      : L"down\n";
            pPieces[2] = {pszWhat, false, 0, 0};
            return 3;
        }
        case MOUSE_MOVED:
            pPieces[1] = {L"mouse moved\n", false, 0, 0};
            return 2;
        case MOUSE_WHEELED:
            pPieces[1] = {L"vertical mouse wheel\n", false, 0, 0};
            return 2;
        case MOUSE_HWHEELED:
            pPieces[1] = {L"horizontal mouse wheel\n", false, 0, 0};
            return 2;
        default:
            pPieces[1] = {L"unknown\n", false, 0, 0};
            return 2;
        }
    }
    case WINDOW_BUFFER_SIZE_EVENT:
        pPieces[0] = {L"Resize event\n", false, 0, 0};
        // True marks the one text with %d fields, which x and y fill.
        pPieces[1] = {L"Console screen buffer is %d columns by %d rows.\n", true,
                      ir.Event.WindowBufferSizeEvent.dwSize.X, ir.Event.WindowBufferSizeEvent.dwSize.Y};
        return 2;
    default:
        return 0;
    }
}
