// Hands arbitrary console input records to DispatchInputRecord and traps
// unless what reached standard output is exactly the record's report (or
// nothing for a type passed over or refused) and the acceptance is right.
// Built once with the mouse reporter and once without; the first byte of an
// input picks the profile's reportMouse, the rest are whole records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "monitor/event_reports.h"
#include "tests/support/profiles.h"
#include "tests/support/report_pieces.h"

namespace {

#ifdef TAMSEL_REPORT_MOUSE
constexpr bool kHasMouseReporter = true;
constexpr DWORD kInputMode = kTamselProfile.inputMode;
#else
constexpr bool kHasMouseReporter = false;
constexpr DWORD kInputMode = kNoMouseProfile.inputMode;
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

// The text of the record's report pieces, as wprintf writes them: every
// text is ASCII.
std::string ReportText(const INPUT_RECORD &ir)
{
    ReportPiece rgPieces[kMaxPiecesPerRecord];
    const size_t cPieces = ReportPiecesOf(ir, rgPieces);
    std::string text;
    for (size_t i = 0; i < cPieces; ++i) {
        wchar_t wszPiece[128];
        const ReportPiece &piece = rgPieces[i];
        if (piece.fSize)
            Check(swprintf(wszPiece, 128, piece.pszFormat, piece.x, piece.y) > 0);
        else
            Check(swprintf(wszPiece, 128, L"%ls", piece.pszFormat) >= 0);
        for (const wchar_t *pwch = wszPiece; *pwch != L'\0'; ++pwch)
            text += static_cast<char>(*pwch);
    }
    return text;
}

// Whether the monitor goes on after a record of this type.
bool IsAcceptedType(WORD wType)
{
    return wType == KEY_EVENT || wType == MOUSE_EVENT || wType == WINDOW_BUFFER_SIZE_EVENT ||
           wType == MENU_EVENT || wType == FOCUS_EVENT;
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
        const bool fReported = ir.EventType != MOUSE_EVENT || (kHasMouseReporter && profile.reportMouse);
        Check(fAccepted == IsAcceptedType(ir.EventType));
        Check(text == (fReported ? ReportText(ir) : ""));
    }
    return 0;
}
