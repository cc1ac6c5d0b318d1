#include "console/unix/keyboard_detection.h"

#include "console/unix/input_mode.h"

unsigned KeyboardTrackingForReplies(const TerminalReplies &replies)
{
    if (replies.fWin32InputMode) {
        switch (replies.uWin32InputMode) {
        case kModeReset:
            return kTrackWin32Input;
        case kModeSet:
        case kModePermanentlySet:
            return 0; // turning it off at the end would change what was found
        default:
            break;
        }
    }
    return replies.fKeyboardFlags ? kTrackKittyKeyboard : 0;
}
