/*
 * Writes the JSON view, one object on each line: a start object, one for each record, and an end
 * object, or an error object where the run fails. A record's writer calls WriteRecordHead, writes
 * the value of "line", then calls WritePlace, adds its own fields and closes with
 * WriteFactsAndEnd. The helpers write pieces of a single object, so that order is what keeps the
 * output valid. Record fields stay raw numbers and flags, without the names the detail view adds.
 */
#include <cwchar>

#include "monitor/event_reports.h"
#include "monitor/field_names.h"
#include "monitor/record_views.h"
#include "monitor/view_dispatch.h"
#include "monitor/view_text.h"
#include "tamsel_version.h"

namespace {

// Every record's object begins with its type, the default view's text for
// it (null where that view writes none) and its place.
void WriteRecordHead(const wchar_t *pszType)
{
    // Stops after the colon: the caller must write a string or null next.
    wprintf(L"{\"type\":\"%ls\",\"line\":", pszType);
}

void WritePlace(const RecordPlace &place)
{
    // Begins with a comma, so a value must stand before it. The decimal point is a dot, as JSON
    // requires, because the C locale is left as it is.
    wprintf(L",\"t_ms\":%.3f,\"read\":%d", place.msSinceStart, place.iRead);
}

// Closes the record's object and its line, so nothing of the record may be written after it.
// Absent facts leave their keys out; they are not written as null.
void WriteFactsAndEnd(const RecordPlace &place)
{
    const InputRecordFacts *pFacts = place.pFacts;
    if (pFacts != nullptr && pFacts->pszVia != nullptr) {
        wprintf(L",\"via\":");
        WriteJsonNarrowString(pFacts->pszVia);
    }
    if (pFacts != nullptr && pFacts->fFromBytes) {
        wchar_t wszHex[kMaxRecordFactHex];
        FormatHexBytes(pFacts->abBytes, FactByteCount(*pFacts), wszHex);
        // Hex digits need no escaping. The key bytes_cut appears only when it is true, while
        // synthesized is written as true or false whenever there are bytes.
        wprintf(L",\"bytes\":\"%ls\"%ls,\"synthesized\":%ls", wszHex,
                pFacts->fBytesCut ? L",\"bytes_cut\":true" : L"", pFacts->fSynthesized ? L"true" : L"false");
    }
    wprintf(L"}\n");
}

void WriteKeyJson(const KEY_EVENT_RECORD &ker, const RecordPlace &place)
{
    WriteRecordHead(L"key");
    // The line as the default view writes it, in two pieces.
    const wchar_t *pszAction = KeyActionText(ker);
    // Drops the closing line feed, which may not stand raw in a JSON string: "key pressed" and its
    // line feed are 12 characters, so 11 are written.
    size_t cchAction = wcslen(pszAction) - 1;
    // The text goes between the quotes unescaped, so the shared words must hold no quote,
    // backslash or control character. The precision argument has to be an int, hence the cast.
    wprintf(L"\"%ls%.*ls\"", kKeyEventText, static_cast<int>(cchAction), pszAction);
    WritePlace(place);
    // The character is written as its number, 13 for a carriage return, so no unit needs escaping.
    wprintf(L",\"down\":%ls,\"vk\":%u,\"scan\":%u,\"char\":%u,\"state\":%u,\"repeat\":%u",
            ker.bKeyDown ? L"true" : L"false", static_cast<unsigned>(ker.wVirtualKeyCode),
            static_cast<unsigned>(ker.wVirtualScanCode), static_cast<unsigned>(ker.uChar.UnicodeChar),
            static_cast<unsigned>(ker.dwControlKeyState), static_cast<unsigned>(ker.wRepeatCount));
    WriteFactsAndEnd(place);
}

#ifdef TAMSEL_REPORT_MOUSE
void WriteMouseJson(const MOUSE_EVENT_RECORD &mer, const RecordPlace &place)
{
    WriteRecordHead(L"mouse");
    const wchar_t *pszButton;
    const wchar_t *pszAction;
    GetMouseReportTexts(mer, &pszButton, &pszAction);
    // Each action text ends in one line feed, so taking one off the length is enough.
    size_t cchAction = wcslen(pszAction) - 1;
    wprintf(L"\"%ls%ls%.*ls\"", kMouseEventText, pszButton, static_cast<int>(cchAction), pszAction);
    WritePlace(place);
    // The button state is written whole, with a wheel's delta still in its high word: a turn of
    // +120 without buttons is 0x00780000, written as 7864320. A reader has to split it.
    wprintf(L",\"x\":%d,\"y\":%d,\"buttons\":%u,\"flags\":%u,\"state\":%u",
            static_cast<int>(mer.dwMousePosition.X), static_cast<int>(mer.dwMousePosition.Y),
            static_cast<unsigned>(mer.dwButtonState), static_cast<unsigned>(mer.dwEventFlags),
            static_cast<unsigned>(mer.dwControlKeyState));
    WriteFactsAndEnd(place);
}
#endif

void WriteSizeJson(const WINDOW_BUFFER_SIZE_RECORD &wbsr, const RecordPlace &place)
{
    WriteRecordHead(L"size");
    const int cols = wbsr.dwSize.X;
    const int rows = wbsr.dwSize.Y;
    // The two lines of the default view, the first one's line feed escaped.
    wchar_t wszSize[96];
    // The sentence has 44 characters besides its numbers. Two 16-bit values take at most 6 each,
    // so 57 with the terminator fit in the 96.
    swprintf(wszSize, sizeof wszSize / sizeof wszSize[0], kBufferSizeFormat, cols, rows);
    wprintf(L"\"");
    WriteWithoutLineFeed(kResizeEventText);
    // Writes a backslash and an n, the JSON escape, and not a line feed.
    wprintf(L"\\n");
    WriteWithoutLineFeed(wszSize);
    wprintf(L"\"");
    WritePlace(place);
    wprintf(L",\"cols\":%d,\"rows\":%d", cols, rows);
    WriteFactsAndEnd(place);
}

void WriteMenuJson(const MENU_EVENT_RECORD &mer, const RecordPlace &place)
{
    WriteRecordHead(L"menu");
    // The default view writes nothing for a menu record, which null records here.
    wprintf(L"null");
    WritePlace(place);
    wprintf(L",\"command\":%u", static_cast<unsigned>(mer.dwCommandId));
    WriteFactsAndEnd(place);
}

void WriteFocusJson(const FOCUS_EVENT_RECORD &fer, const RecordPlace &place)
{
    WriteRecordHead(L"focus");
    // Focus records have no line in the default view either.
    wprintf(L"null");
    WritePlace(place);
    wprintf(L",\"set\":%ls", fer.bSetFocus ? L"true" : L"false");
    WriteFactsAndEnd(place);
}

#ifdef TAMSEL_REPORT_MOUSE
constexpr RecordWriters kWriters = {WriteKeyJson, WriteMouseJson, WriteSizeJson, WriteMenuJson,
                                    WriteFocusJson};
#else
constexpr RecordWriters kWriters = {WriteKeyJson, WriteSizeJson, WriteMenuJson, WriteFocusJson};
#endif

} // namespace

// On false no object has been closed for an accepted record; the caller then reports the type
// through WriteJsonUnknownRecord and ends the run.
bool DispatchInJson(const INPUT_RECORD &ir, const VariantProfile &profile, const RecordPlace &place,
                    RecordCounts *pCounts)
{
    return DispatchInView(kWriters, ir, profile, place, pCounts);
}

void WriteJsonStart(const RunStart &start)
{
    // Opens the start object and the terminal object inside it, both closed by the last call
    // below. The empty wide literal before the version macro joins with it into one wide string,
    // as %ls needs.
    wprintf(L"{\"type\":\"start\",\"version\":\"%ls\",\"schema\":1,\"old_mode\":%u,\"mode\":%u,\"terminal\":{"
            L"\"kind\":",
            L"" TAMSEL_VERSION_TEXT, static_cast<unsigned>(start.dwOldMode),
            static_cast<unsigned>(start.dwMode));
    const ConsoleFacts &facts = start.console;
    WriteJsonNarrowString(facts.pszKind);
    if (facts.pszTerm != nullptr) {
        wprintf(L",\"term\":");
        WriteJsonNarrowString(facts.pszTerm);
    }
    // For a console that is no terminal these keys are missing. For a terminal they are all
    // present, with null where there is no answer, so the two cases can be told apart.
    if (IsTerminal(facts)) {
        wprintf(L",\"asked\":%ls,\"device_attributes\":", facts.fAsked ? L"true" : L"false");
        if (facts.cbDeviceAttributes == 0)
            wprintf(L"null");
        else
            WriteJsonByteString(facts.abDeviceAttributes, facts.cbDeviceAttributes);
        const wchar_t *pszWin32 = ModeStateName(facts.dwWin32InputMode);
        if (pszWin32 != nullptr)
            wprintf(L",\"win32_input_mode\":\"%ls\"", pszWin32);
        else
            wprintf(L",\"win32_input_mode\":null");
        // The flags count only while kitty reporting is on; otherwise null keeps an unused value
        // from being read as a grant.
        if (facts.uReports & kConsoleReportKittyKeyboard)
            wprintf(L",\"kitty_flags\":%u", static_cast<unsigned>(facts.dwKittyFlags));
        else
            wprintf(L",\"kitty_flags\":null");
        wprintf(L",\"reports\":[");
        // Each name is given quotes and a comma between it and the next, as in "mouse","focus". No
        // reports leave an empty array.
        WriteBitNames(facts.uReports, kConsoleReportBits, kConsoleReportBitCount, L"\"", L",");
        wprintf(L"]");
    }
    wprintf(L"}}\n");
}

// Written after the last pass and not after a failure, so an end object marks a run that made all
// its reads.
void WriteJsonEnd(const RecordCounts &counts)
{
    wprintf(L"{\"type\":\"end\",\"records\":{\"key\":%lu", counts.cKey);
#ifdef TAMSEL_REPORT_MOUSE
    wprintf(L",\"mouse\":%lu", counts.cMouse);
#endif
    wprintf(L",\"size\":%lu,\"focus\":%lu,\"menu\":%lu}}\n", counts.cSize, counts.cFocus, counts.cMenu);
}

// Can be the first object of the output, since a failed GetStdHandle or GetConsoleMode comes
// before the start object. FailAndExit also writes the text as a plain line after it, which is not
// JSON.
void WriteJsonError(const wchar_t *pszCall)
{
    wprintf(L"{\"type\":\"error\",\"call\":");
    WriteJsonString(pszCall, false);
    wprintf(L"}\n");
}

// Has the same type as WriteJsonError's object but carries event_type in place of call, which is
// how a reader tells them apart.
void WriteJsonUnknownRecord(WORD wEventType)
{
    wprintf(L"{\"type\":\"error\",\"event_type\":%u}\n", static_cast<unsigned>(wEventType));
}
