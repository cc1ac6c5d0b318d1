// The keys the parser can name: virtual-key codes, set-1 scan codes and the
// US-layout key behind each byte. The parser and its tests read the same
// tables, so a key is described once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/console_api.h"

constexpr WORD kVkBack = 0x08;
constexpr WORD kVkTab = 0x09;
constexpr WORD kVkClear = 0x0C;
constexpr WORD kVkReturn = 0x0D;
constexpr WORD kVkShift = 0x10;
constexpr WORD kVkControl = 0x11;
constexpr WORD kVkMenu = 0x12;
constexpr WORD kVkEscape = 0x1B;
constexpr WORD kVkSpace = 0x20;
constexpr WORD kVkPrior = 0x21;
constexpr WORD kVkNext = 0x22;
constexpr WORD kVkEnd = 0x23;
constexpr WORD kVkHome = 0x24;
constexpr WORD kVkLeft = 0x25;
constexpr WORD kVkUp = 0x26;
constexpr WORD kVkRight = 0x27;
constexpr WORD kVkDown = 0x28;
constexpr WORD kVkInsert = 0x2D;
constexpr WORD kVkDelete = 0x2E;
constexpr WORD kVkPause = 0x13;
constexpr WORD kVkCapital = 0x14;
constexpr WORD kVkSnapshot = 0x2C;
constexpr WORD kVkLeftWin = 0x5B;
constexpr WORD kVkRightWin = 0x5C;
constexpr WORD kVkApps = 0x5D;
constexpr WORD kVkNumpad0 = 0x60;
constexpr WORD kVkSeparator = 0x6C;
constexpr WORD kVkNumLock = 0x90;
constexpr WORD kVkScroll = 0x91;
constexpr WORD kVkMediaNext = 0xB0;
constexpr WORD kVkMediaPrev = 0xB1;
constexpr WORD kVkMediaStop = 0xB2;
constexpr WORD kVkMediaPlayPause = 0xB3;
constexpr WORD kVkVolumeMute = 0xAD;
constexpr WORD kVkVolumeDown = 0xAE;
constexpr WORD kVkVolumeUp = 0xAF;
constexpr WORD kVkMultiply = 0x6A;
constexpr WORD kVkAdd = 0x6B;
constexpr WORD kVkSubtract = 0x6D;
constexpr WORD kVkDecimal = 0x6E;
constexpr WORD kVkDivide = 0x6F;
constexpr WORD kVkF1 = 0x70;
constexpr WORD kVkOem1 = 0xBA; // ; :
constexpr WORD kVkOemPlus = 0xBB;
constexpr WORD kVkOemComma = 0xBC;
constexpr WORD kVkOemMinus = 0xBD;
constexpr WORD kVkOemPeriod = 0xBE;
constexpr WORD kVkOem2 = 0xBF; // / ?
constexpr WORD kVkOem3 = 0xC0; // ` ~
constexpr WORD kVkOem4 = 0xDB; // [ {
constexpr WORD kVkOem5 = 0xDC; // \ |
constexpr WORD kVkOem6 = 0xDD; // ] }
constexpr WORD kVkOem7 = 0xDE; // ' "

constexpr WORD kScanShift = 0x2A;
constexpr WORD kScanRightShift = 0x36;
constexpr WORD kScanControl = 0x1D;
constexpr WORD kScanMenu = 0x38;

// The modifier bits the parser wraps keys in; other state bits ride along.
constexpr DWORD kModifierBits = SHIFT_PRESSED | LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED;
// Shift, Alt and Ctrl as state bits, by a three-bit index (1 Shift, 2 Alt,
// 4 Ctrl): the order of the xterm modifier parameter less one, of a mouse
// report's modifier bits and of kModifierWraps.
inline constexpr DWORD kShiftAltCtrlStates[8] = {
    0,
    SHIFT_PRESSED,
    LEFT_ALT_PRESSED,
    SHIFT_PRESSED | LEFT_ALT_PRESSED,
    LEFT_CTRL_PRESSED,
    SHIFT_PRESSED | LEFT_CTRL_PRESSED,
    LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED,
    SHIFT_PRESSED | LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED,
};

// The lock states, which every record of a stroke carries, its modifiers' too.
constexpr DWORD kLockBits = NUMLOCK_ON | SCROLLLOCK_ON | CAPSLOCK_ON;

// One key as the console reports it. dwState holds the modifiers the key is
// typed with (the records that wrap it are made from these bits) and
// ENHANCED_KEY for the keys of the dedicated cursor block.
struct KeyInfo {
    WORD wVk;
    WORD wScan;
    WCHAR wch;
    DWORD dwState;
};

// Set-1 scan codes of F1..F24; F13 and up live past the keypad block.
constexpr WORD kFunctionKeyScans[24] = {
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76,
};

constexpr KeyInfo FunctionKey(int nKey)
{
    return KeyInfo{static_cast<WORD>(kVkF1 + nKey - 1), kFunctionKeyScans[nKey - 1], 0, 0};
}

constexpr KeyInfo kKeyUp = {kVkUp, 0x48, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyDown = {kVkDown, 0x50, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyRight = {kVkRight, 0x4D, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyLeft = {kVkLeft, 0x4B, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyHome = {kVkHome, 0x47, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyEnd = {kVkEnd, 0x4F, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyInsert = {kVkInsert, 0x52, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyDelete = {kVkDelete, 0x53, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyPageUp = {kVkPrior, 0x49, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyPageDown = {kVkNext, 0x51, 0, ENHANCED_KEY};
constexpr KeyInfo kKeyClear = {kVkClear, 0x4C, 0, 0}; // keypad 5 with NumLock off
constexpr KeyInfo kKeyEscape = {kVkEscape, 0x01, 0x1B, 0};
constexpr KeyInfo kKeyEnter = {kVkReturn, 0x1C, 0x0D, 0};
constexpr KeyInfo kKeyTab = {kVkTab, 0x0F, 0x09, 0};
constexpr KeyInfo kKeyBackspace = {kVkBack, 0x0E, 0x08, 0};
constexpr KeyInfo kKeyShiftTab = {kVkTab, 0x0F, 0x09, SHIFT_PRESSED};
constexpr KeyInfo kKeyPause = {kVkPause, 0x45, 0, 0};
// A key a Windows keyboard lacks: still a key of its own, with no code.
constexpr KeyInfo kKeyWithoutCode = {0, 0, 0, 0};
// The Linux console's Macro key ("CSI M").
constexpr KeyInfo kKeyMacro = kKeyWithoutCode;

// What an unknown or malformed sequence stands as: a key with no code and no
// character, so the monitor still shows that something arrived.
constexpr KeyInfo kKeyUnknown = {0, 0, 0, 0};

// Every 7-bit byte as the key a US keyboard makes it with. Control bytes are
// Ctrl+key except where a Windows console host reads them as a key of their
// own (Tab, Enter, Esc, Backspace).
constexpr std::array<KeyInfo, 128> BuildAsciiKeys()
{
    std::array<KeyInfo, 128> rgKeys{};
    struct Row {
        const char *pszKeys;
        WORD wFirstScan;
    };
    constexpr Row rgLetterRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    for (const Row &row : rgLetterRows) {
        for (size_t i = 0; row.pszKeys[i] != '\0'; ++i) {
            const char chUpper = row.pszKeys[i];
            const WORD wScan = static_cast<WORD>(row.wFirstScan + i);
            const WORD wVk = static_cast<WORD>(chUpper);
            rgKeys[chUpper - 'A' + 'a'] = {wVk, wScan, static_cast<WCHAR>(chUpper - 'A' + 'a'), 0};
            rgKeys[chUpper] = {wVk, wScan, static_cast<WCHAR>(chUpper), SHIFT_PRESSED};
            rgKeys[chUpper - 'A' + 1] = {wVk, wScan, static_cast<WCHAR>(chUpper - 'A' + 1),
                                         LEFT_CTRL_PRESSED};
        }
    }
    constexpr char szDigits[] = "1234567890";
    constexpr char szShiftedDigits[] = "!@#$%^&*()";
    for (size_t i = 0; i < 10; ++i) {
        const WORD wVk = static_cast<WORD>(szDigits[i]);
        const WORD wScan = static_cast<WORD>(0x02 + i);
        rgKeys[szDigits[i]] = {wVk, wScan, static_cast<WCHAR>(szDigits[i]), 0};
        rgKeys[szShiftedDigits[i]] = {wVk, wScan, static_cast<WCHAR>(szShiftedDigits[i]), SHIFT_PRESSED};
    }
    struct Punctuation {
        char chPlain;
        char chShifted;
        WORD wVk;
        WORD wScan;
    };
    constexpr Punctuation rgPunctuation[] = {
        {'-', '_', kVkOemMinus, 0x0C},  {'=', '+', kVkOemPlus, 0x0D}, {'[', '{', kVkOem4, 0x1A},
        {']', '}', kVkOem6, 0x1B},      {'\\', '|', kVkOem5, 0x2B},   {';', ':', kVkOem1, 0x27},
        {'\'', '"', kVkOem7, 0x28},     {'`', '~', kVkOem3, 0x29},    {',', '<', kVkOemComma, 0x33},
        {'.', '>', kVkOemPeriod, 0x34}, {'/', '?', kVkOem2, 0x35},
    };
    for (const Punctuation &p : rgPunctuation) {
        rgKeys[static_cast<uint8_t>(p.chPlain)] = {p.wVk, p.wScan, static_cast<WCHAR>(p.chPlain), 0};
        rgKeys[static_cast<uint8_t>(p.chShifted)] = {p.wVk, p.wScan, static_cast<WCHAR>(p.chShifted),
                                                     SHIFT_PRESSED};
    }
    rgKeys[' '] = {kVkSpace, 0x39, ' ', 0};
    rgKeys[0x00] = {kVkSpace, 0x39, 0, LEFT_CTRL_PRESSED};
    rgKeys[0x08] = {kVkBack, 0x0E, 0x7F, LEFT_CTRL_PRESSED}; // BS: Ctrl+Backspace
    rgKeys[0x09] = kKeyTab;
    rgKeys[0x0A] = {kVkReturn, 0x1C, 0x0A, LEFT_CTRL_PRESSED};
    rgKeys[0x0D] = kKeyEnter;
    rgKeys[0x1B] = kKeyEscape;
    rgKeys[0x1C] = {kVkOem5, 0x2B, 0x1C, LEFT_CTRL_PRESSED};
    rgKeys[0x1D] = {kVkOem6, 0x1B, 0x1D, LEFT_CTRL_PRESSED};
    rgKeys[0x1E] = {'6', 0x07, 0x1E, LEFT_CTRL_PRESSED | SHIFT_PRESSED};
    rgKeys[0x1F] = {kVkOemMinus, 0x0C, 0x1F, LEFT_CTRL_PRESSED | SHIFT_PRESSED};
    rgKeys[0x7F] = kKeyBackspace; // DEL: what Backspace sends
    return rgKeys;
}

inline constexpr std::array<KeyInfo, 128> kAsciiKeys = BuildAsciiKeys();

// Keys named by the final byte of a CSI or SS3 sequence ("CSI 1;5A").
struct FinalByteKey {
    uint8_t bFinal;
    KeyInfo key;
};

// CSI forms: the cursor block carries ENHANCED_KEY, as on a Windows console.
constexpr FinalByteKey kCsiFinalKeys[] = {
    {'A', kKeyUp},
    {'B', kKeyDown},
    {'C', kKeyRight},
    {'D', kKeyLeft},
    {'H', kKeyHome},
    {'F', kKeyEnd},
    {'E', kKeyClear},
    {'G', kKeyClear}, // Linux console keypad 5
    {'P', FunctionKey(1)},
    {'Q', FunctionKey(2)},
    {'R', FunctionKey(3)},
    {'S', FunctionKey(4)},
    {'Z', kKeyShiftTab},
    // rxvt sends Shift+arrows as lower-case finals.
    {'a', {kVkUp, 0x48, 0, ENHANCED_KEY | SHIFT_PRESSED}},
    {'b', {kVkDown, 0x50, 0, ENHANCED_KEY | SHIFT_PRESSED}},
    {'c', {kVkRight, 0x4D, 0, ENHANCED_KEY | SHIFT_PRESSED}},
    {'d', {kVkLeft, 0x4B, 0, ENHANCED_KEY | SHIFT_PRESSED}},
};

// SS3 forms: a Windows console host gives them no ENHANCED_KEY. The keypad
// rows are what it sends in application keypad mode.
constexpr FinalByteKey kSs3FinalKeys[] = {
    {'A', {kVkUp, 0x48, 0, 0}},
    {'B', {kVkDown, 0x50, 0, 0}},
    {'C', {kVkRight, 0x4D, 0, 0}},
    {'D', {kVkLeft, 0x4B, 0, 0}},
    {'H', {kVkHome, 0x47, 0, 0}},
    {'F', {kVkEnd, 0x4F, 0, 0}},
    {'E', kKeyClear},
    {'P', FunctionKey(1)},
    {'Q', FunctionKey(2)},
    {'R', FunctionKey(3)},
    {'S', FunctionKey(4)},
    // rxvt sends Ctrl+arrows as lower-case finals after SS3.
    {'a', {kVkUp, 0x48, 0, LEFT_CTRL_PRESSED}},
    {'b', {kVkDown, 0x50, 0, LEFT_CTRL_PRESSED}},
    {'c', {kVkRight, 0x4D, 0, LEFT_CTRL_PRESSED}},
    {'d', {kVkLeft, 0x4B, 0, LEFT_CTRL_PRESSED}},
    {'M', {kVkReturn, 0x1C, 0x0D, ENHANCED_KEY}},
    {'j', {kVkMultiply, 0x37, '*', 0}},
    {'k', {kVkAdd, 0x4E, '+', 0}},
    {'m', {kVkSubtract, 0x4A, '-', 0}},
    {'n', {kVkDecimal, 0x53, '.', 0}},
    {'o', {kVkDivide, 0x35, '/', ENHANCED_KEY}},
    {'p', {kVkNumpad0 + 0, 0x52, '0', 0}},
    {'q', {kVkNumpad0 + 1, 0x4F, '1', 0}},
    {'r', {kVkNumpad0 + 2, 0x50, '2', 0}},
    {'s', {kVkNumpad0 + 3, 0x51, '3', 0}},
    {'t', {kVkNumpad0 + 4, 0x4B, '4', 0}},
    {'u', {kVkNumpad0 + 5, 0x4C, '5', 0}},
    {'v', {kVkNumpad0 + 6, 0x4D, '6', 0}},
    {'w', {kVkNumpad0 + 7, 0x47, '7', 0}},
    {'x', {kVkNumpad0 + 8, 0x48, '8', 0}},
    {'y', {kVkNumpad0 + 9, 0x49, '9', 0}},
};

// Finals run from 0x40 to 0x7E; an index by final byte keeps the lookup to
// one load on the hot path.
constexpr size_t kFinalIndexSize = 0x40;

template <size_t N>
constexpr std::array<KeyInfo, kFinalIndexSize> IndexFinalKeys(const FinalByteKey (&rgKeys)[N])
{
    std::array<KeyInfo, kFinalIndexSize> rgIndex{};
    for (const FinalByteKey &k : rgKeys)
        rgIndex[k.bFinal - 0x40] = k.key;
    return rgIndex;
}

inline constexpr std::array<KeyInfo, kFinalIndexSize> kCsiFinalIndex = IndexFinalKeys(kCsiFinalKeys);
inline constexpr std::array<KeyInfo, kFinalIndexSize> kSs3FinalIndex = IndexFinalKeys(kSs3FinalKeys);

// Keys named by the number of a "CSI n ~" sequence: xterm, VT220 and rxvt
// numbers together (7 and 8 are rxvt's Home and End).
struct TildeKey {
    uint16_t nCode;
    KeyInfo key;
};

constexpr TildeKey kTildeKeys[] = {
    {1, kKeyHome},         {2, kKeyInsert},       {3, kKeyDelete},       {4, kKeyEnd},
    {5, kKeyPageUp},       {6, kKeyPageDown},     {7, kKeyHome},         {8, kKeyEnd},
    {11, FunctionKey(1)},  {12, FunctionKey(2)},  {13, FunctionKey(3)},  {14, FunctionKey(4)},
    {15, FunctionKey(5)},  {17, FunctionKey(6)},  {18, FunctionKey(7)},  {19, FunctionKey(8)},
    {20, FunctionKey(9)},  {21, FunctionKey(10)}, {23, FunctionKey(11)}, {24, FunctionKey(12)},
    {25, FunctionKey(13)}, {26, FunctionKey(14)}, {28, FunctionKey(15)}, {29, FunctionKey(16)},
    {31, FunctionKey(17)}, {32, FunctionKey(18)}, {33, FunctionKey(19)}, {34, FunctionKey(20)},
};

constexpr size_t kTildeIndexSize = 35;

constexpr std::array<KeyInfo, kTildeIndexSize> IndexTildeKeys()
{
    std::array<KeyInfo, kTildeIndexSize> rgIndex{};
    for (const TildeKey &k : kTildeKeys)
        rgIndex[k.nCode] = k.key;
    return rgIndex;
}

inline constexpr std::array<KeyInfo, kTildeIndexSize> kTildeIndex = IndexTildeKeys();

// Linux console F1..F5: "CSI [ A" .. "CSI [ E".
constexpr KeyInfo kLinuxFunctionKeys[5] = {FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4),
                                           FunctionKey(5)};

// kitty's functional keys past the legacy forms, by their code in
// "CSI code u". dwOwnBit is a modifier key's own state bit: set on its down
// record and clear on its up record, as on a Windows console, whatever the
// terminal reports for it. Keys with no console key (F25 and up, Hyper,
// Meta, ISO Level 5 Shift, the media keys Windows has no code for) are keys
// with no code; codes the table lacks name no key.
struct KittyFunctionalKey {
    uint32_t uCode;
    KeyInfo key;
    DWORD dwOwnBit;
};

constexpr uint32_t kKittyFirstFunctional = 57358;
// The keypad's Begin (5 with Num Lock off), also sent as "CSI 57427 ~".
constexpr uint32_t kKittyKeypadBegin = 57427;

// clang-format off
constexpr KittyFunctionalKey kKittyFunctionalKeys[] = {
    {57358, {kVkCapital, 0x3A, 0, 0}, 0},
    {57359, {kVkScroll, 0x46, 0, 0}, 0},
    {57360, {kVkNumLock, 0x45, 0, ENHANCED_KEY}, 0},
    {57361, {kVkSnapshot, 0x37, 0, ENHANCED_KEY}, 0},
    {57362, kKeyPause, 0},
    {57363, {kVkApps, 0x5D, 0, ENHANCED_KEY}, 0},
    {57376, FunctionKey(13), 0},
    {57377, FunctionKey(14), 0},
    {57378, FunctionKey(15), 0},
    {57379, FunctionKey(16), 0},
    {57380, FunctionKey(17), 0},
    {57381, FunctionKey(18), 0},
    {57382, FunctionKey(19), 0},
    {57383, FunctionKey(20), 0},
    {57384, FunctionKey(21), 0},
    {57385, FunctionKey(22), 0},
    {57386, FunctionKey(23), 0},
    {57387, FunctionKey(24), 0},
    {57388, kKeyWithoutCode, 0}, // F25 .. F35
    {57389, kKeyWithoutCode, 0},
    {57390, kKeyWithoutCode, 0},
    {57391, kKeyWithoutCode, 0},
    {57392, kKeyWithoutCode, 0},
    {57393, kKeyWithoutCode, 0},
    {57394, kKeyWithoutCode, 0},
    {57395, kKeyWithoutCode, 0},
    {57396, kKeyWithoutCode, 0},
    {57397, kKeyWithoutCode, 0},
    {57398, kKeyWithoutCode, 0},
    {57399, {kVkNumpad0 + 0, 0x52, '0', 0}, 0},
    {57400, {kVkNumpad0 + 1, 0x4F, '1', 0}, 0},
    {57401, {kVkNumpad0 + 2, 0x50, '2', 0}, 0},
    {57402, {kVkNumpad0 + 3, 0x51, '3', 0}, 0},
    {57403, {kVkNumpad0 + 4, 0x4B, '4', 0}, 0},
    {57404, {kVkNumpad0 + 5, 0x4C, '5', 0}, 0},
    {57405, {kVkNumpad0 + 6, 0x4D, '6', 0}, 0},
    {57406, {kVkNumpad0 + 7, 0x47, '7', 0}, 0},
    {57407, {kVkNumpad0 + 8, 0x48, '8', 0}, 0},
    {57408, {kVkNumpad0 + 9, 0x49, '9', 0}, 0},
    {57409, {kVkDecimal, 0x53, '.', 0}, 0},
    {57410, {kVkDivide, 0x35, '/', ENHANCED_KEY}, 0},
    {57411, {kVkMultiply, 0x37, '*', 0}, 0},
    {57412, {kVkSubtract, 0x4A, '-', 0}, 0},
    {57413, {kVkAdd, 0x4E, '+', 0}, 0},
    {57414, {kVkReturn, 0x1C, 0x0D, ENHANCED_KEY}, 0},
    {57415, {0, 0, '=', 0}, 0},                  // keypad =: no console key
    {57416, {kVkSeparator, 0x53, ',', 0}, 0},
    {57417, {kVkLeft, 0x4B, 0, 0}, 0},           // the keypad's own navigation
    {57418, {kVkRight, 0x4D, 0, 0}, 0},          // keys: no ENHANCED_KEY
    {57419, {kVkUp, 0x48, 0, 0}, 0},
    {57420, {kVkDown, 0x50, 0, 0}, 0},
    {57421, {kVkPrior, 0x49, 0, 0}, 0},
    {57422, {kVkNext, 0x51, 0, 0}, 0},
    {57423, {kVkHome, 0x47, 0, 0}, 0},
    {57424, {kVkEnd, 0x4F, 0, 0}, 0},
    {57425, {kVkInsert, 0x52, 0, 0}, 0},
    {57426, {kVkDelete, 0x53, 0, 0}, 0},
    {kKittyKeypadBegin, kKeyClear, 0},
    {57428, {kVkMediaPlayPause, 0x22, 0, ENHANCED_KEY}, 0}, // media play
    {57429, {kVkMediaPlayPause, 0x22, 0, ENHANCED_KEY}, 0}, // media pause
    {57430, {kVkMediaPlayPause, 0x22, 0, ENHANCED_KEY}, 0},
    {57431, kKeyWithoutCode, 0},                 // media reverse
    {57432, {kVkMediaStop, 0x24, 0, ENHANCED_KEY}, 0},
    {57433, kKeyWithoutCode, 0},                 // media fast forward
    {57434, kKeyWithoutCode, 0},                 // media rewind
    {57435, {kVkMediaNext, 0x19, 0, ENHANCED_KEY}, 0},
    {57436, {kVkMediaPrev, 0x10, 0, ENHANCED_KEY}, 0},
    {57437, kKeyWithoutCode, 0},                 // media record
    {57438, {kVkVolumeDown, 0x2E, 0, ENHANCED_KEY}, 0},
    {57439, {kVkVolumeUp, 0x30, 0, ENHANCED_KEY}, 0},
    {57440, {kVkVolumeMute, 0x20, 0, ENHANCED_KEY}, 0},
    {57441, {kVkShift, kScanShift, 0, 0}, SHIFT_PRESSED},
    {57442, {kVkControl, kScanControl, 0, 0}, LEFT_CTRL_PRESSED},
    {57443, {kVkMenu, kScanMenu, 0, 0}, LEFT_ALT_PRESSED},
    {57444, {kVkLeftWin, 0x5B, 0, ENHANCED_KEY}, 0},
    {57445, kKeyWithoutCode, 0},                 // left Hyper
    {57446, kKeyWithoutCode, 0},                 // left Meta
    {57447, {kVkShift, kScanRightShift, 0, 0}, SHIFT_PRESSED},
    {57448, {kVkControl, kScanControl, 0, ENHANCED_KEY}, RIGHT_CTRL_PRESSED},
    {57449, {kVkMenu, kScanMenu, 0, ENHANCED_KEY}, RIGHT_ALT_PRESSED},
    {57450, {kVkRightWin, 0x5C, 0, ENHANCED_KEY}, 0},
    {57451, kKeyWithoutCode, 0},                 // right Hyper
    {57452, kKeyWithoutCode, 0},                 // right Meta
    {57453, {kVkMenu, kScanMenu, 0, ENHANCED_KEY}, RIGHT_ALT_PRESSED}, // ISO level 3 shift (AltGr)
    {57454, kKeyWithoutCode, 0},                 // ISO level 5 shift
};
// clang-format on

constexpr size_t kKittyFunctionalIndexSize = 57454 - kKittyFirstFunctional + 1;

struct KittyFunctionalEntry {
    KeyInfo key;
    DWORD dwOwnBit;
    bool fKnown;
};

constexpr std::array<KittyFunctionalEntry, kKittyFunctionalIndexSize> IndexKittyFunctionalKeys()
{
    std::array<KittyFunctionalEntry, kKittyFunctionalIndexSize> rgIndex{};
    for (const KittyFunctionalKey &k : kKittyFunctionalKeys)
        rgIndex[k.uCode - kKittyFirstFunctional] = {k.key, k.dwOwnBit, true};
    return rgIndex;
}

inline constexpr std::array<KittyFunctionalEntry, kKittyFunctionalIndexSize> kKittyFunctionalIndex =
    IndexKittyFunctionalKeys();

// The entry for a kitty code, or nullptr for a code that names no functional key.
inline const KittyFunctionalEntry *FindKittyFunctionalKey(uint32_t uCode)
{
    if (uCode < kKittyFirstFunctional || uCode - kKittyFirstFunctional >= kKittyFunctionalIndexSize)
        return nullptr;
    const KittyFunctionalEntry &entry = kKittyFunctionalIndex[uCode - kKittyFirstFunctional];
    return entry.fKnown ? &entry : nullptr;
}
