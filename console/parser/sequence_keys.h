// What key a control sequence names, with the modifiers it carries.
#pragma once

#include "console/parser/csi_params.h"
#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"
#include "console/parser/parse_status.h"

// Each decoder says kKey when the stroke is filled in, kNoRecords for a
// kitty key-release report (the press already made the records), and
// kUnknown for a key this parser does not know or malformed numbers.

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, and kitty's
// Caps Lock 64 and Num Lock 128, which the console keeps as CAPSLOCK_ON and
// NUMLOCK_ON. Super, Hyper and Meta have no console bit and are dropped.
// Shift, Alt and Ctrl come by the low three bits of the parameter less one
// (kShiftAltCtrlStates).
inline DWORD ModifiersFromParam(uint32_t uParam)
{
    if (uParam < 1)
        return 0;
    const uint32_t uBits = uParam - 1;
    return kShiftAltCtrlStates[uBits & 7] | ((uBits & 64) ? CAPSLOCK_ON : 0) | ((uBits & 128) ? NUMLOCK_ON : 0);
}

// "CSI [1;P] A", "SS3 P" and the like: a key named by its final byte.
SequenceKind DecodeFinalByteKey(const KeyInfo &key, const CsiParams &params, KeyStroke *pStroke);

// "CSI n [;P] ~", including modifyOtherKeys' "CSI 27;P;code ~".
SequenceKind DecodeTildeKey(const CsiParams &params, KeyStroke *pStroke);

// rxvt's "CSI n $|^|@": the key of "CSI n ~" with the modifiers of the final.
SequenceKind DecodeRxvtKey(const CsiParams &params, DWORD dwMods, KeyStroke *pStroke);

// kitty's "CSI code[:shifted] [; mods[:event]] u".
SequenceKind DecodeKittyKey(const CsiParams &params, KeyStroke *pStroke);

// Every state bit a console key record can carry.
constexpr uint32_t kKnownControlKeyState = 0x01FF;

// win32-input-mode's "CSI Vk ; Sc ; Uc ; Kd ; Cs ; Rc _": one key record,
// field for field; a missing field is 0 but Rc, which is 1. A field out of
// its range, or a sub-parameter, makes it an unknown key.
SequenceKind DecodeWin32InputKey(const CsiParams &params, KeyEvent *pEvent);
