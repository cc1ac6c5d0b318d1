// What key a control sequence names, with the modifiers it carries, as a
// key stroke.
#pragma once

#include "console/parser/csi_params.h"
#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"
#include "console/parser/parse_status.h"

// Each decoder says kKey when the stroke is filled in, kNoRecords for a
// kitty key-release report (the press already made the records), and
// kUnknown for a key this parser does not know or malformed numbers.

// "CSI [1;P] A", "SS3 P" and the like: a key named by its final byte.
SequenceKind DecodeFinalByteKey(const KeyInfo &key, const CsiParams &params, KeyStroke *pStroke);

// "CSI n [;P] ~", including modifyOtherKeys' "CSI 27;P;code ~".
SequenceKind DecodeTildeKey(const CsiParams &params, KeyStroke *pStroke);

// rxvt's "CSI n $|^|@": the key of "CSI n ~" with the modifiers of the final.
SequenceKind DecodeRxvtKey(const CsiParams &params, DWORD dwMods, KeyStroke *pStroke);

// kitty's "CSI code[:shifted[:base]] [; mods[:event] [; text]] u".
SequenceKind DecodeKittyKey(const CsiParams &params, KeyStroke *pStroke);

// Every state bit a console key record can carry.
constexpr uint32_t kKnownControlKeyState = 0x01FF;

// win32-input-mode's "CSI Vk ; Sc ; Uc ; Kd ; Cs ; Rc _": one key record,
// field for field; a missing field is 0 but Rc, which is 1. A field out of
// its range, or a sub-parameter, makes it an unknown key.
SequenceKind DecodeWin32InputKey(const CsiParams &params, KeyEvent *pEvent);
