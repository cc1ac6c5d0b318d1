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
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    size_t cch = 0;
    for (size_t i = 0; i < facts.cbBytes && i < kMaxRecordFactBytes; i++) {
        wszHex[cch++] = kDigits[facts.abBytes[i] >> 4];
        wszHex[cch++] = kDigits[facts.abBytes[i] & 0xf];
    }
    wszHex[cch] = L'\0';
}
