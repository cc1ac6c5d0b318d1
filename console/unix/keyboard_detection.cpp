#include "console/unix/keyboard_detection.h"

#include "console/unix/input_mode.h"

namespace {

// Where a scan is in "ESC [ ? params c".
constexpr int kScanNothing = 0;
constexpr int kScanEscape = 1;
constexpr int kScanIntroducer = 2;
constexpr int kScanParameters = 3;

} // namespace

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

bool ScanForDeviceAttributes(DeviceAttributesScan *pScan, const uint8_t *pb, size_t cb)
{
    for (size_t i = 0; i < cb; i++) {
        const uint8_t b = pb[i];
        if (b == 0x1b) {
            pScan->iState = kScanEscape;
            continue;
        }
        switch (pScan->iState) {
        case kScanEscape:
            pScan->iState = b == '[' ? kScanIntroducer : kScanNothing;
            break;
        case kScanIntroducer:
            pScan->iState = b == '?' ? kScanParameters : kScanNothing;
            break;
        case kScanParameters:
            if (b == 'c') {
                pScan->iState = kScanNothing;
                return true;
            }
            if (!((b >= '0' && b <= '9') || b == ';'))
                pScan->iState = kScanNothing;
            break;
        default:
            break;
        }
    }
    return false;
}
