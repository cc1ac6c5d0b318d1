#include "console/parser/mouse_decoder.h"

#include "console/parser/key_table.h"

#include <array>

namespace {

// An X10 coordinate byte of 0 means "past the last cell the encoding can
// name" (1-based 223); it stands for the first cell after that.
constexpr uint32_t kPastByteRange = 223;
constexpr uint32_t kByteOffset = 32;
constexpr SHORT kMaxShort = 0x7FFF;

constexpr DWORD kWheelForward = 120u << 16;     // +WHEEL_DELTA in the high word
constexpr DWORD kWheelBackward = 0xFF88u << 16; // -WHEEL_DELTA

enum ButtonId : uint32_t {
    kLeft = 0,
    kMiddle = 1,
    kRight = 2,
    kNoButton = 3, // release in the byte forms, plain motion everywhere
    kWheelUp = 4,
    kWheelDown = 5,
    kWheelLeft = 6,
    kWheelRight = 7,
    kButton8 = 8,
    kButton9 = 9,
};

constexpr DWORD ButtonBit(uint32_t uId)
{
    switch (uId) {
    case kLeft:
        return FROM_LEFT_1ST_BUTTON_PRESSED;
    case kMiddle:
        return FROM_LEFT_2ND_BUTTON_PRESSED;
    case kRight:
        return RIGHTMOST_BUTTON_PRESSED;
    case kButton8:
        return FROM_LEFT_3RD_BUTTON_PRESSED; // back
    case kButton9:
        return FROM_LEFT_4TH_BUTTON_PRESSED; // forward
    default:
        return 0;
    }
}

SHORT ClampToShort(uint32_t u)
{
    return u > static_cast<uint32_t>(kMaxShort) ? kMaxShort : static_cast<SHORT>(u);
}

bool DecodeCoordinates(const CsiParams &params, MouseReport *pReport)
{
    if (params.cParams != 3)
        return false;
    for (size_t i = 0; i < 3; ++i) {
        if (params.rgfEmpty[i] || HasSubParams(params, i))
            return false;
    }
    const uint32_t uColumn = params.rgValue[1][0];
    const uint32_t uRow = params.rgValue[2][0];
    if (uColumn == 0 || uColumn > kMaxCoordinate || uRow == 0 || uRow > kMaxCoordinate)
        return false;
    pReport->x = uColumn - 1;
    pReport->y = uRow - 1;
    return true;
}

// One value of the byte forms at pb; 0 bytes taken means it is not there yet.
struct ByteValue {
    ParseStatus result;
    uint32_t uValue;
    size_t cb;
};

ByteValue ReadByteValue(const uint8_t *pb, size_t cb, bool fNoMoreBytes, bool fUtf8)
{
    if (cb == 0)
        return {fNoMoreBytes ? ParseStatus::kInvalid : ParseStatus::kNeedMore, 0, 0};
    const uint8_t b = pb[0];
    if (fUtf8 && b >= 0xC2 && b <= 0xDF) {
        if (cb == 1)
            return {fNoMoreBytes ? ParseStatus::kInvalid : ParseStatus::kNeedMore, 0, 0};
        if (pb[1] >= 0x80 && pb[1] <= 0xBF)
            return {ParseStatus::kComplete, (static_cast<uint32_t>(b & 0x1F) << 6) | (pb[1] & 0x3F), 2};
    }
    return {ParseStatus::kComplete, b, 1};
}

ParseStatus ReadByteReport(const uint8_t *pb, size_t cb, bool fNoMoreBytes, bool fUtf8, MouseReport *pReport,
                           size_t *pcbTaken)
{
    uint32_t rgValue[3];
    size_t iByte = 0;
    for (size_t i = 0; i < 3; ++i) {
        const ByteValue v = ReadByteValue(pb + iByte, cb - iByte, fNoMoreBytes, fUtf8);
        if (v.result != ParseStatus::kComplete) {
            *pcbTaken = iByte;
            return v.result;
        }
        // Below the offset only a 0 coordinate (past the range) is meaningful;
        // anything else, ESC above all, is the start of the next input.
        const bool fValid = i == 0 ? v.uValue >= kByteOffset : v.uValue == 0 || v.uValue > kByteOffset;
        if (!fValid) {
            *pcbTaken = iByte;
            return ParseStatus::kInvalid;
        }
        rgValue[i] = v.uValue;
        iByte += v.cb;
    }
    pReport->uCode = rgValue[0] - kByteOffset;
    pReport->x = rgValue[1] == 0 ? kPastByteRange : rgValue[1] - kByteOffset - 1;
    pReport->y = rgValue[2] == 0 ? kPastByteRange : rgValue[2] - kByteOffset - 1;
    pReport->fSgrRelease = false;
    *pcbTaken = iByte;
    return ParseStatus::kComplete;
}

} // namespace

bool DecodeSgrMouse(const CsiParams &params, bool fRelease, MouseReport *pReport)
{
    if (!DecodeCoordinates(params, pReport))
        return false;
    if (params.rgValue[0][0] > kMaxButtonCode)
        return false;
    pReport->uCode = params.rgValue[0][0];
    pReport->fSgrRelease = fRelease;
    return true;
}

bool DecodeUrxvtMouse(const CsiParams &params, MouseReport *pReport)
{
    if (!DecodeCoordinates(params, pReport))
        return false;
    const uint32_t uCb = params.rgValue[0][0];
    if (uCb < kByteOffset || uCb > kMaxButtonCode + kByteOffset)
        return false;
    pReport->uCode = uCb - kByteOffset;
    pReport->fSgrRelease = false;
    return true;
}

ParseStatus DecodeByteMouse(const uint8_t *pb, size_t cb, bool fNoMoreBytes, MouseReport *pReport,
                            size_t *pcbTaken)
{
    // Mode 1005 first: its two-byte values are a C2..DF byte and a
    // continuation byte. The same pair in X10 would be a cell past column or
    // row 161, so the rare clash is settled in favour of 1005. Where 1005
    // cannot finish, the three bytes are read as X10.
    const ParseStatus utf8 = ReadByteReport(pb, cb, fNoMoreBytes, true, pReport, pcbTaken);
    if (utf8 == ParseStatus::kComplete || utf8 == ParseStatus::kNeedMore)
        return utf8;
    return ReadByteReport(pb, cb, fNoMoreBytes, false, pReport, pcbTaken);
}

namespace {

// What a report does, by its button, its motion bit and its form; the
// position, the modifiers and the double-click test are worked out around
// it. The kind of report changes at random from one to the next, so one
// table load stands in for the chain of tests that would pick it.
struct MouseAction {
    DWORD dwSet;   // button bits held from now on; for a press, its button
    DWORD dwClear; // button bits let go
    DWORD dwWheel; // wheel delta, in the high word of the record's buttons
    DWORD dwFlags; // event flags, before a double click is known
    DWORD dwState; // the control-key state
    bool fRecord;  // false: the report makes no record and changes nothing
    bool fPress;   // a press, which may be the second of a double click
};

enum MouseForm : size_t { kSgrPress = 0, kSgrRelease = 1, kByteForm = 2, kMouseForms = 3 };

constexpr size_t kButtonCodes = kMaxButtonCode + 1;

// What a report of button code uCode in the form iForm does.
constexpr MouseAction BuildMouseAction(uint32_t uCode, size_t iForm)
{
    const uint32_t uId = (uCode & 3) | ((uCode & 0xC0) >> 4);
    const bool fMotion = (uCode & 0x20) != 0;
    MouseAction action{};
    action.fRecord = true;
    // Bits 4, 8 and 16 of the button code are Shift, Alt and Ctrl.
    action.dwState = kShiftAltCtrlStates[(uCode >> 2) & 7];
    const DWORD dwBit = ButtonBit(uId);
    if (uId >= kWheelUp && uId <= kWheelRight) {
        if (iForm == kSgrRelease) {
            action.fRecord = false; // wheels have no release; ignore a stray one
            return action;
        }
        // Buttons 6 and 7 are the horizontal wheel: 6 left (negative), 7
        // right (positive), the way a Windows console host maps them.
        const bool fForward = uId == kWheelUp || uId == kWheelRight;
        action.dwWheel = fForward ? kWheelForward : kWheelBackward;
        action.dwFlags = uId <= kWheelDown ? MOUSE_WHEELED : MOUSE_HWHEELED;
    } else if (dwBit == 0 && uId != kNoButton) {
        action.fRecord = false; // buttons 10 and up have no console bit
    } else if (fMotion) {
        // A drag names the button it holds; keep it even if its press was missed.
        action.dwSet = dwBit;
        action.dwFlags = MOUSE_MOVED;
    } else if (iForm == kSgrRelease) {
        action.dwClear = dwBit;
    } else if (uId == kNoButton && iForm == kSgrPress) {
        // "No button" with no motion bit names nothing to press: the pointer
        // moved (urxvt reports its moves so before the first click, with
        // every modifier bit set while no key is held).
        action.dwFlags = MOUSE_MOVED;
        action.dwState = 0;
    } else if (uId == kNoButton) {
        // The byte forms cannot say which button went up, so all of them did.
        if (iForm == kByteForm)
            action.dwClear = ~DWORD{0};
    } else {
        action.dwSet = dwBit;
        action.fPress = true;
    }
    return action;
}

// By form and whole button code: one load gives all a report does, its
// modifier keys included.
using MouseActionTable = std::array<std::array<MouseAction, kButtonCodes>, kMouseForms>;

constexpr MouseActionTable BuildMouseActions()
{
    MouseActionTable rgActions{};
    for (size_t iForm = 0; iForm < kMouseForms; ++iForm) {
        for (uint32_t uCode = 0; uCode < kButtonCodes; ++uCode)
            rgActions[iForm][uCode] = BuildMouseAction(uCode, iForm);
    }
    return rgActions;
}

constexpr MouseActionTable kMouseActions = BuildMouseActions();

} // namespace

bool ApplyMouseReport(InputParserState *pState, const MouseReport &report, bool fSgr, uint32_t msNow,
                      INPUT_RECORD *pir)
{
    const size_t iForm = report.fSgrRelease ? kSgrRelease : fSgr ? kSgrPress : kByteForm;
    // Every reader keeps codes within a byte.
    const MouseAction &action = kMouseActions[iForm][report.uCode & kMaxButtonCode];
    if (!action.fRecord)
        return false;
    const SHORT x = ClampToShort(report.x);
    const SHORT y = ClampToShort(report.y);
    const DWORD dwHeld = (pState->dwButtonState | action.dwSet) & ~action.dwClear;
    pState->dwButtonState = dwHeld;

    // Only a press can be, or start, a double click. Presses are few among
    // the motion and wheel reports, so the branch is a good guess.
    bool fDouble = false;
    if (action.fPress) {
        const DWORD dwBit = action.dwSet;
        fDouble = pState->dwLastPressButton == dwBit && pState->xLastPress == x && pState->yLastPress == y &&
                  static_cast<uint32_t>(msNow - pState->msLastPress) <= kDoubleClickMs;
        if (fDouble) {
            pState->dwLastPressButton = 0; // a third click starts over
        } else {
            pState->dwLastPressButton = dwBit;
            pState->xLastPress = x;
            pState->yLastPress = y;
            pState->msLastPress = msNow;
        }
    }

    pir->EventType = MOUSE_EVENT;
    MOUSE_EVENT_RECORD &mer = pir->Event.MouseEvent;
    mer.dwMousePosition.X = x;
    mer.dwMousePosition.Y = y;
    mer.dwButtonState = action.dwWheel | dwHeld;
    mer.dwControlKeyState = action.dwState;
    mer.dwEventFlags = action.dwFlags | (fDouble ? DOUBLE_CLICK : 0);
    return true;
}
