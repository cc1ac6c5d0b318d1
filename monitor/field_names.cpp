/*
 * Turns the numbers in records and console facts into names for the views. Keys are named by rule
 * where their codes run in order and by table elsewhere; control characters and mode states are
 * found by index; bit sets are tables of BitName that the views pass to shared helpers together
 * with a count. Everything here is constant data or a lookup in it, with no state kept between
 * calls.
 */
#include "monitor/field_names.h"

#include <cwchar>

#include "console/input_facts.h"

namespace {

// One row of the key table: a virtual key code and the name written for it.
struct KeyName {
    WORD wVirtualKey;
    const wchar_t *pszName;
};

// The named keys other than letters, digits, the keypad's digits and the
// function keys, which are named by rule.
const KeyName kKeyNames[] = {
    {0x03, L"CANCEL"},    {0x08, L"BACK"},       {0x09, L"TAB"},        {0x0c, L"CLEAR"},
    {0x0d, L"RETURN"},    {0x10, L"SHIFT"},      {0x11, L"CONTROL"},    {0x12, L"MENU"},
    {0x13, L"PAUSE"},     {0x14, L"CAPITAL"},    {0x1b, L"ESCAPE"},     {0x20, L"SPACE"},
    {0x21, L"PRIOR"},     {0x22, L"NEXT"},       {0x23, L"END"},        {0x24, L"HOME"},
    {0x25, L"LEFT"},      {0x26, L"UP"},         {0x27, L"RIGHT"},      {0x28, L"DOWN"},
    {0x29, L"SELECT"},    {0x2a, L"PRINT"},      {0x2b, L"EXECUTE"},    {0x2c, L"SNAPSHOT"},
    {0x2d, L"INSERT"},    {0x2e, L"DELETE"},     {0x2f, L"HELP"},       {0x5b, L"LWIN"},
    {0x5c, L"RWIN"},      {0x5d, L"APPS"},       {0x5f, L"SLEEP"},      {0x6a, L"MULTIPLY"},
    {0x6b, L"ADD"},       {0x6c, L"SEPARATOR"},  {0x6d, L"SUBTRACT"},   {0x6e, L"DECIMAL"},
    {0x6f, L"DIVIDE"},    {0x90, L"NUMLOCK"},    {0x91, L"SCROLL"},     {0xa0, L"LSHIFT"},
    {0xa1, L"RSHIFT"},    {0xa2, L"LCONTROL"},   {0xa3, L"RCONTROL"},   {0xa4, L"LMENU"},
    {0xa5, L"RMENU"},     {0xba, L"OEM_1"},      {0xbb, L"OEM_PLUS"},   {0xbc, L"OEM_COMMA"},
    {0xbd, L"OEM_MINUS"}, {0xbe, L"OEM_PERIOD"}, {0xbf, L"OEM_2"},      {0xc0, L"OEM_3"},
    {0xdb, L"OEM_4"},     {0xdc, L"OEM_5"},      {0xdd, L"OEM_6"},      {0xde, L"OEM_7"},
    {0xdf, L"OEM_8"},     {0xe2, L"OEM_102"},    {0xe5, L"PROCESSKEY"}, {0xe7, L"PACKET"},
};

// Indexed by the character's own code, so the order is fixed and there must be 32 entries, 0x00 to
// 0x1f. For example, 0x0d finds CR and 0x1b finds ESC.
const wchar_t *const kControlCharNames[] = {
    L"NUL", L"SOH", L"STX", L"ETX", L"EOT", L"ENQ", L"ACK", L"BEL", L"BS",  L"TAB", L"LF",
    L"VT",  L"FF",  L"CR",  L"SO",  L"SI",  L"DLE", L"DC1", L"DC2", L"DC3", L"DC4", L"NAK",
    L"SYN", L"ETB", L"CAN", L"EM",  L"SUB", L"ESC", L"FS",  L"GS",  L"RS",  L"US",
};

} // namespace

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this source.
const BitName kControlKeyStateBits[] = {
    {LEFT_CTRL_PRESSED, L"LEFT_CTRL"}, {RIGHT_CTRL_PRESSED, L"RIGHT_CTRL"}, {LEFT_ALT_PRESSED, L"LEFT_ALT"},
    {RIGHT_ALT_PRESSED, L"RIGHT_ALT"}, {SHIFT_PRESSED, L"SHIFT"},           {CAPSLOCK_ON, L"CAPSLOCK"},
    {NUMLOCK_ON, L"NUMLOCK"},          {SCROLLLOCK_ON, L"SCROLLLOCK"},      {ENHANCED_KEY, L"ENHANCED"},
};
// Counted here because the header declares the array without a size, so sizeof cannot be used on
// it elsewhere.
const size_t kControlKeyStateBitCount = sizeof kControlKeyStateBits / sizeof kControlKeyStateBits[0];

// Tries the ranges with a rule first, then the table. When no name is found, pwszName is left
// untouched.
bool GetVirtualKeyName(WORD wVirtualKey, wchar_t *pwszName)
{
    const unsigned vk = wVirtualKey;
    // The virtual key codes of digits and letters equal their ASCII codes, so the code itself is
    // the one-character name.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        pwszName[0] = static_cast<wchar_t>(vk);
        pwszName[1] = L'\0';
        return true;
    }
    // The keypad's digits count from 0x60, so 0x65 becomes NUMPAD5. A name that did not fit would
    // make swprintf negative and the result false.
    if (vk >= 0x60 && vk <= 0x69)
        return swprintf(pwszName, kMaxVirtualKeyName, L"NUMPAD%u", vk - 0x60) > 0;
    // Subtracting 0x6f makes the count start at 1: 0x70 is F1 and 0x87 is F24.
    if (vk >= 0x70 && vk <= 0x87)
        return swprintf(pwszName, kMaxVirtualKeyName, L"F%u", vk - 0x6f) > 0;
    // The longest names in the table have 10 characters, so they fit in kMaxVirtualKeyName with
    // the terminator. A longer name added later must stay within 15.
    for (const KeyName &key : kKeyNames) {
        if (key.wVirtualKey == vk)
            return swprintf(pwszName, kMaxVirtualKeyName, L"%ls", key.pszName) > 0;
    }
    return false;
}

const wchar_t *ControlCharName(WCHAR wch)
{
    // This bound is also what keeps the index inside the table.
    if (wch < 0x20)
        return kControlCharNames[wch];
    // DEL lies apart from the other control characters, after the printable ASCII ones, so it is
    // tested on its own.
    if (wch == 0x7f)
        return L"DEL";
    return nullptr;
}

// The kitty keyboard protocol's flag bits, from 1 up.
const BitName kKittyFlagBits[] = {
    {0x01, L"DISAMBIGUATE"},        {0x02, L"EVENT_TYPES"},     {0x04, L"ALTERNATE_KEYS"},
    {0x08, L"ALL_KEYS_AS_ESCAPES"}, {0x10, L"ASSOCIATED_TEXT"},
};
const size_t kKittyFlagBitCount = sizeof kKittyFlagBits / sizeof kKittyFlagBits[0];

// Both views write these names, so changing one also changes the strings in the JSON start
// object's reports array.
const BitName kConsoleReportBits[] = {
    {kConsoleReportMouse, L"mouse"},
    {kConsoleReportFocus, L"focus"},
    {kConsoleReportPaste, L"paste"},
    {kConsoleReportWin32Input, L"win32-input-mode"},
    {kConsoleReportKittyKeyboard, L"kitty-keyboard"},
};
const size_t kConsoleReportBitCount = sizeof kConsoleReportBits / sizeof kConsoleReportBits[0];

// The state word is the index: 0 gives not-recognized, 2 gives reset, and 5 or more gives nullptr.
// The detail view turns nullptr into no-answer, the JSON view into null.
const wchar_t *ModeStateName(DWORD dwState)
{
    static const wchar_t *const kNames[] = {L"not-recognized", L"set", L"reset", L"permanently-set",
                                            L"permanently-reset"};
    // dwState is unsigned, so the one comparison covers both ends of the range.
    return dwState < sizeof kNames / sizeof kNames[0] ? kNames[dwState] : nullptr;
}

#ifdef TAMSEL_REPORT_MOUSE
// These bits lie in the low word. For a wheel turn the high word is a delta, which
// WriteMouseDetail masks off before it looks names up here.
const BitName kButtonStateBits[] = {
    {FROM_LEFT_1ST_BUTTON_PRESSED, L"LEFT"},     {RIGHTMOST_BUTTON_PRESSED, L"RIGHT"},
    {FROM_LEFT_2ND_BUTTON_PRESSED, L"MIDDLE"},   {FROM_LEFT_3RD_BUTTON_PRESSED, L"LEFT_3RD"},
    {FROM_LEFT_4TH_BUTTON_PRESSED, L"LEFT_4TH"},
};
const size_t kButtonStateBitCount = sizeof kButtonStateBits / sizeof kButtonStateBits[0];

// A plain press or release has flags 0 and so no entry here.
const BitName kEventFlagBits[] = {
    {MOUSE_MOVED, L"MOVED"},
    {DOUBLE_CLICK, L"DOUBLE_CLICK"},
    {MOUSE_WHEELED, L"WHEELED"},
    {MOUSE_HWHEELED, L"HWHEELED"},
};
const size_t kEventFlagBitCount = sizeof kEventFlagBits / sizeof kEventFlagBits[0];
#endif
