// A key report read once: kitty's "CSI code[:shifted[:base]] ; mods[:event]
// ; text u", its legacy forms with an event type, and modifyOtherKeys'
// "CSI 27 ; mods ; code ~". Reading it names the key and the character it
// types; only the last step (FinishKeyReport) decides whether it becomes a
// stroke or a true key event.
#pragma once

#include <cstdint>

#include "console/console_api.h"
#include "console/parser/csi_params.h"
#include "console/parser/key_strokes.h"
#include "console/parser/key_table.h"
#include "console/parser/parse_status.h"

// A report's event field: press is the default.
constexpr uint32_t kKeyEventPress = 1;
constexpr uint32_t kKeyEventRepeat = 2;
constexpr uint32_t kKeyEventRelease = 3;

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
    return kShiftAltCtrlStates[uBits & 7] | ((uBits & 64) ? CAPSLOCK_ON : 0) |
           ((uBits & 128) ? NUMLOCK_ON : 0);
}

struct KeyReport {
    uint32_t uCode;     // the key's code: its unshifted character, or kitty's number for it
    uint32_t cpShifted; // the character with Shift, where the terminal names it; else 0
    uint32_t cpBase;    // the key of the base layout, where the terminal names it; else 0
    DWORD dwMods;       // the modifier field as console state bits
    uint32_t uEvent;    // kKeyEvent*
    uint32_t cpText;    // the text the terminal says the key makes; else 0
    KeyInfo key;        // the console key; wVk 0 for a key with no console code
    DWORD dwOwnBit;     // a modifier key's own state bit; 0 for any other key
    uint32_t cpTyped;   // the character the key types
};

// kitty's "CSI code[:shifted[:base]] [; mods[:event] [; text]] u". False
// for a code that names no key, or malformed numbers.
bool ReadKittyKeyReport(const CsiParams &params, KeyReport *pReport);

// "CSI n [; mods[:event]] ~", with modifyOtherKeys' "CSI 27 ; mods ; code ~".
bool ReadTildeKeyReport(const CsiParams &params, KeyReport *pReport);

// "CSI [1 ; mods[:event]] X", "SS3 X", and the older "SS3 mods X": key is
// the one the final byte names.
bool ReadFinalByteKeyReport(const KeyInfo &key, const CsiParams &params, KeyReport *pReport);

// key with the modifiers dwMods, pressed: rxvt's "CSI n $|^|@".
KeyReport PressedKeyReport(const KeyInfo &key, DWORD dwMods);

// The key of a "CSI n ~" number, wVk 0 for none.
KeyInfo LookupTildeKey(uint32_t uCode);

// The last step. As a true event (fKeyEvent): a press or a repeat is a
// down record, a release an up record, a modifier key's own bit set on its
// down record and clear on its up, as on a Windows console: kKeyEvent with
// *pEvent. As a stroke: kKey with *pStroke for a press or a repeat,
// kNoRecords for a release (the press made the records), and kUnknown for a
// modifier key alone, which has no meaning as a stroke.
SequenceKind FinishKeyReport(const KeyReport &report, bool fKeyEvent, KeyStroke *pStroke, KeyEvent *pEvent);
