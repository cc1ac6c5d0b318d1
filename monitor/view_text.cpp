/*
 * Writes and formats the small texts that views put together into lines. The Write functions send
 * wide characters straight to standard output, while the Format functions fill a buffer of the
 * caller's and end it with a null. The JSON string writers share WriteJsonChar for their escaping,
 * and the narrow one goes through the byte one.
 */
#include "monitor/view_text.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

void WriteWithoutLineFeed(const wchar_t *pszText)
{
    size_t cch = wcslen(pszText);
    // Testing the length first keeps an empty text from being read before its start.
    if (cch > 0 && pszText[cch - 1] == L'\n')
        cch--;
    wprintf(L"%.*ls", static_cast<int>(cch), pszText);
}

void WriteNarrowText(const char *pszText)
{
    for (const char *pch = pszText; *pch != '\0'; pch++) {
        const unsigned char ch = static_cast<unsigned char>(*pch);
        putwchar(static_cast<wchar_t>(ch >= 0x20 && ch < 0x7f ? ch : '?'));
    }
}

namespace {

constexpr wchar_t kHexDigits[] = L"0123456789abcdef";

void WriteJsonChar(unsigned ch)
{
    if (ch == '"' || ch == '\\')
        wprintf(L"\\%lc", static_cast<wint_t>(ch));
    else if (ch == '\n')
        wprintf(L"\\n");
    else if (ch < 0x20 || ch >= 0x7f)
        wprintf(L"\\u%04x", ch);
    else
        putwchar(static_cast<wchar_t>(ch));
}

} // namespace

// With names for 0x01 and 0x10, the value 0x13 gives 0x11; the caller can find the unnamed rest,
// 0x02, by comparing.
DWORD NamedBits(DWORD dwValue, const BitName *pNames, size_t cNames)
{
    DWORD dwNamed = 0;
    for (size_t i = 0; i < cNames; i++)
        dwNamed |= dwValue & pNames[i].dwBit;
    return dwNamed;
}

// Names come out in the order of the table, not of the bits.
bool WriteBitNames(DWORD dwValue, const BitName *pNames, size_t cNames, const wchar_t *pszQuote,
                   const wchar_t *pszSeparator)
{
    bool fAny = false;
    for (size_t i = 0; i < cNames; i++) {
        if (dwValue & pNames[i].dwBit) {
            wprintf(L"%ls%ls%ls%ls", fAny ? pszSeparator : L"", pszQuote, pNames[i].pszName, pszQuote);
            fAny = true;
        }
    }
    return fAny;
}

void WriteJsonString(const wchar_t *pszText, bool fDropLineFeed)
{
    size_t cch = wcslen(pszText);
    if (fDropLineFeed && cch > 0 && pszText[cch - 1] == L'\n')
        cch--;
    putwchar(L'"');
    // The mask holds each unit to four hex digits; a surrogate pair goes out as two escapes, as
    // JSON has it.
    for (size_t i = 0; i < cch; i++)
        WriteJsonChar(static_cast<unsigned>(pszText[i]) & 0xffff);
    putwchar(L'"');
}

void WriteJsonNarrowString(const char *pszText)
{
    WriteJsonByteString(reinterpret_cast<const BYTE *>(pszText), strlen(pszText));
}

void WriteJsonByteString(const BYTE *pb, size_t cb)
{
    putwchar(L'"');
    for (size_t i = 0; i < cb; i++) {
        // Bytes beyond ASCII are not decoded: they stand as '?'.
        WriteJsonChar(pb[i] < 0x80 ? pb[i] : '?');
    }
    putwchar(L'"');
}

void FormatHexBytes(const BYTE *pb, size_t cb, wchar_t *pwszHex)
{
    size_t cch = 0;
    for (size_t i = 0; i < cb; i++) {
        pwszHex[cch++] = kHexDigits[pb[i] >> 4];
        pwszHex[cch++] = kHexDigits[pb[i] & 0xf];
    }
    pwszHex[cch] = L'\0';
}

void FormatEscapedBytes(const BYTE *pb, size_t cb, wchar_t *pwszText)
{
    // The bytes 1b 5b 41 20 become \e[A\x20: two, one, one and four characters.
    size_t cch = 0;
    for (size_t i = 0; i < cb; i++) {
        const BYTE b = pb[i];
        wchar_t wchEscape = 0;
        switch (b) {
        case 0x1b:
            wchEscape = L'e';
            break;
        case '\r':
            wchEscape = L'r';
            break;
        case '\n':
            wchEscape = L'n';
            break;
        case '\t':
            wchEscape = L't';
            break;
        case '\\':
            wchEscape = L'\\';
            break;
        default:
            break;
        }
        if (wchEscape != 0) {
            pwszText[cch++] = L'\\';
            pwszText[cch++] = wchEscape;
        } else if (b > 0x20 && b < 0x7f) {
            pwszText[cch++] = static_cast<wchar_t>(b);
        } else {
            pwszText[cch++] = L'\\';
            pwszText[cch++] = L'x';
            pwszText[cch++] = kHexDigits[b >> 4];
            pwszText[cch++] = kHexDigits[b & 0xf];
        }
    }
    pwszText[cch] = L'\0';
}
