// What key a control sequence names, with the modifiers it carries.
#pragma once

#include "console/parser/csi_params.h"
#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"

enum class KeyMeaning {
    kKey,     // the stroke is filled in
    kRelease, // a kitty key-release report: the press already made the records
    kUnknown, // not a key this parser knows, or malformed numbers
};

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4. Meta and the
// kitty-only bits have no console key to wrap with and are dropped.
DWORD ModifiersFromParam(uint32_t uParam);

// "CSI [1;P] A", "SS3 P" and the like: a key named by its final byte.
KeyMeaning DecodeFinalByteKey(const KeyInfo &key, const CsiParams &params, KeyStroke *pStroke);

// "CSI n [;P] ~", including modifyOtherKeys' "CSI 27;P;code ~".
KeyMeaning DecodeTildeKey(const CsiParams &params, KeyStroke *pStroke);

// rxvt's "CSI n $|^|@": the key of "CSI n ~" with the modifiers of the final.
KeyMeaning DecodeRxvtKey(const CsiParams &params, DWORD dwMods, KeyStroke *pStroke);

// kitty's "CSI code[:shifted] [; mods[:event]] u".
KeyMeaning DecodeKittyKey(const CsiParams &params, KeyStroke *pStroke);
