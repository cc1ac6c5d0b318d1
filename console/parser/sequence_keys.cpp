/*
 * Turns the parsed numbers of a control sequence into a key stroke, or for win32 input into one
 * key record. The stroke decoders each get a KeyReport from their own layout and pass it with a
 * success flag to FinishStroke, which settles the result. DecodeWin32InputKey skips that path and
 * checks its fields itself.
 */
#include "console/parser/sequence_keys.h"

#include "console/parser/key_reports.h"

namespace {

SequenceKind FinishStroke(bool fRead, const KeyReport &report, KeyStroke *pStroke)
{
    if (!fRead)
        return SequenceKind::kUnknown;
    KeyEvent unused;
    return FinishKeyReport(report, false, pStroke, &unused);
}

} // namespace

SequenceKind DecodeFinalByteKey(const KeyInfo &key, const CsiParams &params, KeyStroke *pStroke)
{
    KeyReport report;
    // report goes in by reference, so FinishStroke sees it filled whichever argument is evaluated
    // first.
    return FinishStroke(ReadFinalByteKeyReport(key, params, &report), report, pStroke);
}

SequenceKind DecodeTildeKey(const CsiParams &params, KeyStroke *pStroke)
{
    KeyReport report;
    return FinishStroke(ReadTildeKeyReport(params, &report), report, pStroke);
}

SequenceKind DecodeRxvtKey(const CsiParams &params, DWORD dwMods, KeyStroke *pStroke)
{
    if (params.cParams != 1 || params.rgfEmpty[0] || HasSubParams(params, 0))
        return SequenceKind::kUnknown;
    const KeyInfo key = LookupTildeKey(params.rgValue[0][0]);
    // A number that names no key has wVk 0 and ends as kUnknown.
    return FinishStroke(key.wVk != 0, PressedKeyReport(key, dwMods), pStroke);
}

SequenceKind DecodeKittyKey(const CsiParams &params, KeyStroke *pStroke)
{
    KeyReport report;
    return FinishStroke(ReadKittyKeyReport(params, &report), report, pStroke);
}

SequenceKind DecodeWin32InputKey(const CsiParams &params, KeyEvent *pEvent)
{
    // Vk, Sc, Uc, Kd, Cs, Rc; a field left out takes its default.
    uint32_t rgField[6] = {0, 0, 0, 0, 0, 1};
    constexpr uint32_t rgMax[6] = {0xFFFF, 0xFFFF, 0xFFFF, 1, kKnownControlKeyState, 0xFFFF};
    // The arrays hold six entries; a seventh parameter would index past them.
    if (params.cParams > 6)
        return SequenceKind::kUnknown;
    for (size_t i = 0; i < params.cParams; ++i) {
        if (HasSubParams(params, i))
            return SequenceKind::kUnknown;
        if (!params.rgfEmpty[i])
            rgField[i] = params.rgValue[i][0];
        // Checked before the casts below, which would cut 65537 down to 1 in a WORD.
        if (rgField[i] > rgMax[i])
            return SequenceKind::kUnknown;
    }
    *pEvent = {static_cast<BOOL>(rgField[3]),
               static_cast<WORD>(rgField[5]),
               static_cast<WORD>(rgField[0]),
               static_cast<WORD>(rgField[1]),
               rgField[2],
               rgField[4]};
    return SequenceKind::kKeyEvent;
}
