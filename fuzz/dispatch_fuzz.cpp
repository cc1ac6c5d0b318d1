// Hands arbitrary console input records to DispatchInputRecord and traps
// unless what reached standard output is exactly the record's report (or
// nothing for a type passed over or refused) and the acceptance is right.
// Built once with the mouse reporter and once without; the first byte of an
// input picks the profile's reportMouse, the rest are whole records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "monitor/event_reports.h"

namespace {

#ifdef TAMSEL_REPORT_MOUSE
constexpr bool kHasMouseReporter = true;
constexpr DWORD kInputMode = 0x0018;
#else
constexpr bool kHasMouseReporter = false;
constexpr DWORD kInputMode = 0x0008;
#endif

int fdOutput = -1;

void Check(bool fOk)
{
    if (!fOk)
        __builtin_trap();
}

// Standard output goes to a file in memory that each record starts afresh.
void CaptureStdout()
{
    fdOutput = memfd_create("dispatch-output", 0);
    Check(fdOutput >= 0);
    Check(fcntl(fdOutput, F_SETFL, O_APPEND) == 0); // after a truncation, writes start at 0 again
    Check(dup2(fdOutput, STDOUT_FILENO) == STDOUT_FILENO);
}

std::string TakeOutput()
{
    Check(fflush(stdout) == 0);
    std::string text;
    char buf[512];
    off_t off = 0;
    ssize_t cb;
    while ((cb = pread(fdOutput, buf, sizeof buf, off)) > 0) {
        text.append(buf, static_cast<size_t>(cb));
        off += cb;
    }
    Check(ftruncate(fdOutput, 0) == 0);
    return text;
}

// What each record must write, worked out here on its own rather than through
// the code under test.
struct Expected {
    bool fAccepted;
    std::string text;
};

const char *ButtonWord(DWORD dwButtonState)
{
    const struct {
        DWORD dwState;
        const char *psz;
    } kWords[] = {{1, "left button "}, {4, "middle button "}, {2, "right button "}};
    for (const auto &w : kWords) {
        if (w.dwState == dwButtonState)
            return w.psz;
    }
    return "button ";
}

std::string MouseText(const MOUSE_EVENT_RECORD &mer)
{
    std::string text = "Mouse event: ";
    const DWORD dwFlags = mer.dwEventFlags;
    if (dwFlags == 0)
        return text + ButtonWord(mer.dwButtonState) + (mer.dwButtonState == 0 ? "up\n" : "down\n");
    if (dwFlags == 2)
        return text + ButtonWord(mer.dwButtonState) + "double click\n";
    const struct {
        DWORD dwFlags;
        const char *psz;
    } kOthers[] = {{1, "mouse moved\n"}, {4, "vertical mouse wheel\n"}, {8, "horizontal mouse wheel\n"}};
    for (const auto &o : kOthers) {
        if (o.dwFlags == dwFlags)
            return text + o.psz;
    }
    return text + "unknown\n";
}

Expected ExpectedReport(const INPUT_RECORD &ir, bool fReportMouse)
{
    switch (ir.EventType) {
    case 0x0001:
        return {true,
                ir.Event.KeyEvent.bKeyDown != 0 ? "Key event: key pressed\n" : "Key event: key released\n"};
    case 0x0002:
        return {true, kHasMouseReporter && fReportMouse ? MouseText(ir.Event.MouseEvent) : ""};
    case 0x0004:
        return {true, "Resize event\nConsole screen buffer is " +
                          std::to_string(ir.Event.WindowBufferSizeEvent.dwSize.X) + " columns by " +
                          std::to_string(ir.Event.WindowBufferSizeEvent.dwSize.Y) + " rows.\n"};
    case 0x0008:
    case 0x0010:
        return {true, ""};
    default:
        return {false, ""};
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    CaptureStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pbData, size_t cbData)
{
    if (cbData < 1)
        return 0;
    const VariantProfile profile = {kInputMode, (pbData[0] & 1) != 0};
    for (size_t ib = 1; ib + sizeof(INPUT_RECORD) <= cbData; ib += sizeof(INPUT_RECORD)) {
        INPUT_RECORD ir;
        std::memcpy(&ir, pbData + ib, sizeof ir);
        const bool fAccepted = DispatchInputRecord(ir, profile);
        const std::string text = TakeOutput();
        const Expected expected = ExpectedReport(ir, profile.reportMouse);
        Check(fAccepted == expected.fAccepted);
        Check(text == expected.text);
    }
    return 0;
}
