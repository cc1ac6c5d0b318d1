/*
 * Gathers what the record views show about the terminal and its input. GetConsoleFacts runs the
 * reader until its wait for the first answers ends, then copies those answers and the reports now
 * on into one snapshot. Facts of single records come from the reader's last read, by index.
 */
#include "console/input_facts.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "console/unix/input_mode.h"
#include "console/unix/input_reader.h"
#include "console/unix/keyboard_protocol.h"
#include "console/unix/terminal_device.h"
#include "console/unix/tracking_writer.h"

// The memcpy below is bounded by the reply's own count alone, so both arrays need the same
// capacity.
static_assert(kMaxConsoleFactBytes == kMaxDeviceAttributesBytes, "the whole kept reply is shown");

namespace {

constexpr struct {
    unsigned track;
    unsigned report;
} kReportOfTracking[] = {
    {kTrackMouse, kConsoleReportMouse},
    {kTrackFocus, kConsoleReportFocus},
    {kTrackPaste, kConsoleReportPaste},
    {kTrackWin32Input, kConsoleReportWin32Input},
    {kTrackKittyKeyboard, kConsoleReportKittyKeyboard},
};

} // namespace

void GetConsoleFacts(HANDLE, ConsoleFacts *pFacts)
{
    // Asked by the views that show each record's facts, before their first read.
    KeepRecordFacts();
    // These passes may queue records, and KeepRecordFacts does nothing once one is queued: hence
    // it comes first.
    AwaitFirstAnswers();
    *pFacts = {};
    pFacts->pszKind = "terminal";
    pFacts->pszTerm = getenv("TERM");
    pFacts->fAsked = !IsDumbTerminal();
    pFacts->dwWin32InputMode = kWin32InputModeNoAnswer;
    TerminalReplies replies;
    // False while no answers came: the byte count then stays 0 and the mode keeps its no-answer
    // value.
    if (GetFirstTerminalReplies(&replies)) {
        pFacts->cbDeviceAttributes = replies.cbDeviceAttributes;
        memcpy(pFacts->abDeviceAttributes, replies.abDeviceAttributes, replies.cbDeviceAttributes);
        if (replies.fWin32InputMode)
            pFacts->dwWin32InputMode = replies.uWin32InputMode;
    }
    const unsigned trackOn = TrackingOn();
    for (const auto &r : kReportOfTracking) {
        if (trackOn & r.track)
            pFacts->uReports |= r.report;
    }
    if (trackOn & kTrackKittyKeyboard)
        pFacts->dwKittyFlags = KeyboardFlagsInForce();
}

void GetInputRecordFacts(HANDLE, DWORD iRecord, InputRecordFacts *pFacts)
{
    GetLastReadFacts(iRecord, pFacts);
}

double ReadConsoleClockMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 s and 500000000 ns give 2500.0.
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}
