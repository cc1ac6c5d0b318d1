// A framed escape sequence -> what it stands for. Nothing here writes records
// or touches parser state, so the caller can still change its mind (an ESC
// before the sequence adds Alt to a key but not to a mouse report).
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/key_strokes.h"
#include "console/parser/mouse_decoder.h"
#include "console/parser/parse_status.h"
#include "console/parser/sequence_framing.h"

enum class ReplyKind { kDeviceAttributes, kKeyboardFlags, kModeReport };

struct TerminalReply {
    ReplyKind kind;
    uint32_t uValue; // the keyboard flags, or the mode a DECRQM reply is about
    uint32_t uState; // a DECRQM reply's state
};

struct DecodedSequence {
    SequenceKind kind;
    size_t cb; // bytes from the ESC on
    KeyStroke stroke;
    MouseReport mouse;
    bool fSgrMouse;
    bool fFocusIn;
    bool fPasteStart; // for kPasteMarker: the start, not the end
    TerminalReply reply;
    KeyEvent keyEvent; // for kKeyEvent
};

// frame is a kComplete frame of the sequence at pb; cb and fNoMoreBytes are
// for the bytes of an X10 mouse report that follow "CSI M". uKeyboardFlags
// are the kitty flags in force: with kKeyboardEventTypes key reports are
// true key events. fLinuxConsole: the keys are the Linux console's.
DecodedSequence DecodeSequence(const SequenceFrame &frame, const uint8_t *pb, size_t cb, bool fNoMoreBytes,
                               uint32_t uKeyboardFlags, bool fLinuxConsole);
