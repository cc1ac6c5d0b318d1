#include "console/parser/kitty_keys.h"

#include "console/parser/key_reports.h"
#include "console/parser/key_table.h"

SequenceKind DecodeKittyKeyEvent(const SequenceFrame &frame, KeyEvent *pEvent)
{
    const CsiParams &params = frame.params;
    KeyReport report;
    bool fRead;
    if (frame.bFinal == 'u')
        fRead = ReadKittyKeyReport(params, &report);
    else if (frame.bFinal == '~')
        fRead = ReadTildeKeyReport(params, &report);
    else
        fRead = ReadFinalByteKeyReport(kCsiFinalIndex[frame.bFinal - 0x40], params, &report);
    if (!fRead)
        return SequenceKind::kUnknown;
    KeyStroke unused;
    return FinishKeyReport(report, true, &unused, pEvent);
}

bool IsKittyKeyReport(const SequenceFrame &frame)
{
    // A CSI with no private marker and no intermediate (strings, which share
    // the id's introducer bit, have no numbers), in one look at its id.
    constexpr uint32_t kFinalBits = 0x7F;
    static_assert(SequenceId('[', 0, 0, 0) == 0, "a plain CSI's id is its final byte");
    if ((frame.uId & ~kFinalBits) != 0 || !frame.fParamsValid)
        return false;
    if (frame.bFinal == 'u')
        return true;
    if (frame.bFinal == '~')
        return !IsPasteMarker(frame);
    if (frame.bFinal < 0x40)
        return false;
    // rxvt's lower-case finals and Shift+Tab carry a modifier of their own,
    // and a lone number before a final is an older modifier form.
    const KeyInfo &key = kCsiFinalIndex[frame.bFinal - 0x40];
    return key.wVk != 0 && (key.dwState & ~ENHANCED_KEY) == 0 &&
           (frame.params.cParams == 0 || frame.params.cParams == 2);
}
