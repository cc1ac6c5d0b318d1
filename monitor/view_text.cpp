#include "monitor/view_text.h"

#include <cstdio>
#include <cwchar>

void WriteWithoutLineFeed(const wchar_t *pszText)
{
    size_t cch = wcslen(pszText);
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

void WriteJsonString(const wchar_t *pszText, bool fDropLineFeed)
{
    size_t cch = wcslen(pszText);
    if (fDropLineFeed && cch > 0 && pszText[cch - 1] == L'\n')
        cch--;
    putwchar(L'"');
    for (size_t i = 0; i < cch; i++)
        WriteJsonChar(static_cast<unsigned>(pszText[i]) & 0xffff);
    putwchar(L'"');
}

void WriteJsonNarrowString(const char *pszText)
{
    putwchar(L'"');
    for (const char *pch = pszText; *pch != '\0'; pch++) {
        const unsigned char ch = static_cast<unsigned char>(*pch);
        // Bytes beyond ASCII are not decoded: they stand as '?'.
        WriteJsonChar(ch < 0x80 ? ch : '?');
    }
    putwchar(L'"');
}

void FormatFactBytes(const InputRecordFacts &facts, wchar_t (&wszHex)[kMaxRecordFactHex])
{
    size_t cch = 0;
    for (size_t i = 0; i < facts.cbBytes && i < kMaxRecordFactBytes; i++) {
        wszHex[cch++] = kHexDigits[facts.abBytes[i] >> 4];
        wszHex[cch++] = kHexDigits[facts.abBytes[i] & 0xf];
    }
    wszHex[cch] = L'\0';
}

void FormatFactBytesEscaped(const InputRecordFacts &facts, wchar_t (&wszText)[kMaxRecordFactEscaped])
{
    size_t cch = 0;
    for (size_t i = 0; i < facts.cbBytes && i < kMaxRecordFactBytes; i++) {
        const BYTE b = facts.abBytes[i];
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
            wszText[cch++] = L'\\';
            wszText[cch++] = wchEscape;
        } else if (b > 0x20 && b < 0x7f) {
            wszText[cch++] = static_cast<wchar_t>(b);
        } else {
            wszText[cch++] = L'\\';
            wszText[cch++] = L'x';
            wszText[cch++] = kHexDigits[b >> 4];
            wszText[cch++] = kHexDigits[b & 0xf];
        }
    }
    wszText[cch] = L'\0';
}
