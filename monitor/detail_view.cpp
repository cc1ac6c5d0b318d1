/*
 * Writes the detail view: one line of fields for each record, with a second line for a buffer
 * size, between a start line and an end line. DispatchInDetail hands the writers in kWriters to
 * DispatchInView, which is also given the record and the run's counts. A writer begins with the
 * words of the default view or its own, adds the raw fields, and leaves the end of the line to
 * WriteFactsAndPlace. Values are written in hex first and their names follow in brackets, so bits
 * without a name are still seen.
 */
#include <cwchar>

#include "monitor/event_reports.h"
#include "monitor/field_names.h"
#include "monitor/record_views.h"
#include "monitor/view_dispatch.h"
#include "monitor/view_text.h"

namespace {

// " name=0x...(A|B)", the bits without a name as a hex rest. cDigits is the
// width the value is written in.
void WriteBits(const wchar_t *pszName, DWORD dwValue, int cDigits, const BitName *pNames, size_t cNames)
{
    // cDigits is a least width: a value that needs more digits is written whole.
    wprintf(L" %ls=0x%0*x", pszName, cDigits, static_cast<unsigned>(dwValue));
    const DWORD dwNamed = NamedBits(dwValue, pNames, cNames);
    // Without a named bit there are no brackets, since the hex value already says it all. That
    // holds for 0 as well as for a value of unnamed bits alone.
    if (dwNamed == 0)
        return;
    wprintf(L"(");
    WriteBitNames(dwNamed, pNames, cNames, L"", L"|");
    // At least one name stands before this, so the bar needs no test. With LEFT_CTRL (0x8) and an
    // unnamed 0x1000 set, the text is 0x1008(LEFT_CTRL|0x1000).
    if (dwValue != dwNamed)
        wprintf(L"|0x%x", static_cast<unsigned>(dwValue & ~dwNamed));
    wprintf(L")");
}

// Ends the record's line, so a writer calls it after its last field. The facts may be absent: a
// null pFacts leaves out via and bytes, and the time and read number are written all the same.
void WriteFactsAndPlace(const RecordPlace &place)
{
    const InputRecordFacts *pFacts = place.pFacts;
    if (pFacts != nullptr && pFacts->pszVia != nullptr) {
        wprintf(L" via=");
        WriteNarrowText(pFacts->pszVia);
    }
    if (pFacts != nullptr && pFacts->fFromBytes) {
        // One call for all of it: each wprintf call costs more than the
        // few characters it writes. Only the records the console made up
        // are marked: the others are as the terminal sent them.
        wchar_t wszBytes[kMaxRecordFactEscaped];
        FormatEscapedBytes(pFacts->abBytes, FactByteCount(*pFacts), wszBytes);
        wprintf(L" bytes=%ls%ls%ls", wszBytes, pFacts->fBytesCut ? L"..." : L"",
                pFacts->fSynthesized ? L" synthesized" : L"");
    }
    // The caller takes the time once for a whole read, so the records of one read share t. Reads
    // are numbered from 1, because the pass counter is raised before the read.
    wprintf(L" t=%.3f read=%d\n", place.msSinceStart, place.iRead);
}

void WriteKeyDetail(const KEY_EVENT_RECORD &ker, const RecordPlace &place)
{
    // The text is itself the format string here, so it must stay free of percent signs.
    wprintf(kKeyEventText);
    // KeyActionText ends in a line feed, which would cut the fields below off from their line.
    WriteWithoutLineFeed(KeyActionText(ker));
    wprintf(L"  vk=0x%02x", static_cast<unsigned>(ker.wVirtualKeyCode));
    wchar_t wszName[kMaxVirtualKeyName];
    // On false the buffer holds no name and must not be written; the hex code then stands alone.
    if (GetVirtualKeyName(ker.wVirtualKeyCode, wszName))
        wprintf(L"(%ls)", wszName);
    wprintf(L" scan=0x%02x", static_cast<unsigned>(ker.wVirtualScanCode));
    const WCHAR wch = ker.uChar.UnicodeChar;
    // The code is written for each character, so one that is neither ASCII nor a control is still
    // told apart: 0xe9 gives U+00E9 and nothing after it.
    wprintf(L" char=U+%04X", static_cast<unsigned>(wch));
    // Only ASCII is written as itself: the C library's locale is never set,
    // and in the "C" locale a wide character beyond it cannot be written.
    if (const wchar_t *pszControl = ControlCharName(wch))
        wprintf(L" %ls", pszControl);
    else if (wch < 0x80)
        wprintf(L" '%lc'", static_cast<wint_t>(wch));
    WriteBits(L"state", ker.dwControlKeyState, 4, kControlKeyStateBits, kControlKeyStateBitCount);
    wprintf(L" repeat=%u", static_cast<unsigned>(ker.wRepeatCount));
    WriteFactsAndPlace(place);
}

#ifdef TAMSEL_REPORT_MOUSE
// Writes the default view's words for the mouse event, then the raw position, buttons, flags and
// key state they were derived from.
void WriteMouseDetail(const MOUSE_EVENT_RECORD &mer, const RecordPlace &place)
{
    const wchar_t *pszButton;
    const wchar_t *pszAction;
    // Both pointers are set on each path through GetMouseReportTexts, so they need no first value
    // here.
    GetMouseReportTexts(mer, &pszButton, &pszAction);
    wprintf(L"%ls%ls", kMouseEventText, pszButton);
    WriteWithoutLineFeed(pszAction);
    wprintf(L"  x=%d y=%d", static_cast<int>(mer.dwMousePosition.X), static_cast<int>(mer.dwMousePosition.Y));
    // A wheel turn's high word is its signed delta, not buttons.
    const bool fWheel = mer.dwEventFlags == MOUSE_WHEELED || mer.dwEventFlags == MOUSE_HWHEELED;
    // The high word is dropped for a wheel so that its delta is not taken for unnamed buttons. A
    // turn of 0x00780001 leaves 0x0001, the left button.
    const DWORD dwButtons = fWheel ? mer.dwButtonState & 0xffff : mer.dwButtonState;
    wprintf(L" buttons=0x%08x", static_cast<unsigned>(mer.dwButtonState));
    // A wheel turn gets brackets even with no button held, since its delta is always written. A
    // plain move without buttons gets none.
    if (dwButtons != 0 || fWheel) {
        // The buttons' names, the bits without one as a hex rest, the delta.
        wprintf(L"(");
        // fAny remembers whether something stands in the brackets already, and so whether the next
        // part needs a bar before it.
        bool fAny = WriteBitNames(dwButtons, kButtonStateBits, kButtonStateBitCount, L"", L"|");
        const DWORD dwRest = dwButtons & ~NamedBits(dwButtons, kButtonStateBits, kButtonStateBitCount);
        if (dwRest != 0) {
            wprintf(L"%ls0x%x", fAny ? L"|" : L"", static_cast<unsigned>(dwRest));
            fAny = true;
        }
        if (fWheel) {
            // The cast to a signed 16-bit type brings the sign back: 0x0078 gives +120, and 0xff88
            // gives -120.
            const SHORT sDelta = static_cast<SHORT>(mer.dwButtonState >> 16);
            wprintf(L"%lsdelta=%+d", fAny ? L"|" : L"", static_cast<int>(sDelta));
        }
        wprintf(L")");
    }
    WriteBits(L"flags", mer.dwEventFlags, 4, kEventFlagBits, kEventFlagBitCount);
    WriteBits(L"state", mer.dwControlKeyState, 4, kControlKeyStateBits, kControlKeyStateBitCount);
    WriteFactsAndPlace(place);
}
#endif

// The one record with two lines. WriteFactsAndPlace ends the first, so the sentence about the
// buffer must come after it.
void WriteSizeDetail(const WINDOW_BUFFER_SIZE_RECORD &wbsr, const RecordPlace &place)
{
    WriteWithoutLineFeed(kResizeEventText);
    wprintf(L"  cols=%d rows=%d", static_cast<int>(wbsr.dwSize.X), static_cast<int>(wbsr.dwSize.Y));
    WriteFactsAndPlace(place);
    wprintf(kBufferSizeFormat, static_cast<int>(wbsr.dwSize.X), static_cast<int>(wbsr.dwSize.Y));
}

// The default view passes menu records over in silence, so these words are this view's own.
void WriteMenuDetail(const MENU_EVENT_RECORD &mer, const RecordPlace &place)
{
    wprintf(L"Menu event: command 0x%08x ", static_cast<unsigned>(mer.dwCommandId));
    WriteFactsAndPlace(place);
}

void WriteFocusDetail(const FOCUS_EVENT_RECORD &fer, const RecordPlace &place)
{
    wprintf(L"Focus event: %ls ", fer.bSetFocus ? L"set" : L"lost");
    WriteFactsAndPlace(place);
}

#ifdef TAMSEL_REPORT_MOUSE
// The writers are matched by position, so their order must follow the members of RecordWriters.
// The mouse writer has a place only in builds that report the mouse.
constexpr RecordWriters kWriters = {WriteKeyDetail, WriteMouseDetail, WriteSizeDetail, WriteMenuDetail,
                                    WriteFocusDetail};
#else
constexpr RecordWriters kWriters = {WriteKeyDetail, WriteSizeDetail, WriteMenuDetail, WriteFocusDetail};
#endif

} // namespace

// False makes the run end at this record as an unknown event type. pCounts is passed on so that
// the totals can be written by WriteDetailEnd.
bool DispatchInDetail(const INPUT_RECORD &ir, const VariantProfile &profile, const RecordPlace &place,
                      RecordCounts *pCounts)
{
    return DispatchInView(kWriters, ir, profile, place, pCounts);
}

namespace {

// What the terminal granted: its answers to the layer's questions, and the
// reports it was asked for.
void WriteTerminalGranted(const ConsoleFacts &facts)
{
    // If the terminal was not asked, its answers are left out altogether, which keeps that case
    // apart from a question without a reply. The reports are written either way.
    if (facts.fAsked) {
        wprintf(L" da=");
        if (facts.cbDeviceAttributes == 0) {
            wprintf(L"none");
        } else {
            // Room for four characters a byte and the terminator.
            wchar_t wszReply[4 * kMaxConsoleFactBytes + 1];
            FormatEscapedBytes(facts.abDeviceAttributes, facts.cbDeviceAttributes, wszReply);
            wprintf(L"%ls", wszReply);
        }
        // A state word without a name comes back as nullptr and is shown as no-answer.
        const wchar_t *pszWin32 = ModeStateName(facts.dwWin32InputMode);
        wprintf(L" win32-input-mode=%ls", pszWin32 != nullptr ? pszWin32 : L"no-answer");
        if (facts.uReports & kConsoleReportKittyKeyboard)
            WriteBits(L"kitty-flags", facts.dwKittyFlags, 2, kKittyFlagBits, kKittyFlagBitCount);
    }
    // The word none stands here when no report has a name to write, so the field is never empty.
    wprintf(L" reports=");
    if (!WriteBitNames(facts.uReports, kConsoleReportBits, kConsoleReportBitCount, L"", L"|"))
        wprintf(L"none");
}

} // namespace

// Writes the run's first detail line. dwMode is the mode read back from the console, or the one
// that was set if reading it back failed. pszKind must not be null, while a null pszTerm just
// drops its field.
void WriteDetailStart(const RunStart &start)
{
    wprintf(L"Mode 0x%08x granted  console=", static_cast<unsigned>(start.dwMode));
    WriteNarrowText(start.console.pszKind);
    if (start.console.pszTerm != nullptr) {
        wprintf(L" term=");
        WriteNarrowText(start.console.pszTerm);
    }
    if (IsTerminal(start.console))
        WriteTerminalGranted(start.console);
    wprintf(L" t=%.3f\n", start.msSinceStart);
}

// Writes the totals after the last pass. The caller's pass counter stands at 102 when its loop
// ends and it passes one less, so cReads is 101 for a whole run.
void WriteDetailEnd(const RecordCounts &counts, double msSinceStart, int cReads)
{
    wprintf(L"Records: key %lu", counts.cKey);
#ifdef TAMSEL_REPORT_MOUSE
    wprintf(L", mouse %lu", counts.cMouse);
#endif
    wprintf(L", size %lu, focus %lu, menu %lu  t=%.3f read=%d\n", counts.cSize, counts.cFocus, counts.cMenu,
            msSinceStart, cReads);
}
