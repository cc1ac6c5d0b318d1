// Where an escape sequence ends, by the ECMA-48 grammar, before any thought
// of what it means. Knowing the end is what makes "incomplete" well defined.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/csi_params.h"
#include "console/parser/parse_status.h"

// Longest sequence held whole; anything longer is thrown away piecewise, so
// a reader with a buffer of kInputBufferBytes never waits on a sequence it
// cannot hold.
constexpr size_t kMaxSequenceBytes = 256;

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;

// The byte classes of a control sequence: parameters, intermediates, final.
constexpr bool IsParameterByte(uint8_t b)
{
    return b >= 0x30 && b <= 0x3F;
}
constexpr bool IsIntermediateByte(uint8_t b)
{
    return b >= 0x20 && b <= 0x2F;
}
constexpr bool IsFinalByte(uint8_t b)
{
    return b >= 0x40 && b <= 0x7E;
}

// Second bytes that open a sequence rather than make Alt+key.
constexpr bool IsCsiIntroducer(uint8_t b)
{
    return b == '[';
}
constexpr bool IsSs3Introducer(uint8_t b)
{
    return b == 'O';
}
// OSC, DCS and APC: the strings terminals answer with. SOS and PM are left
// out: no terminal sends them, and Alt+Shift+X or Alt+^ would open them.
constexpr bool IsStringIntroducer(uint8_t b)
{
    return b == ']' || b == 'P' || b == '_';
}
constexpr bool IsSequenceIntroducer(uint8_t b)
{
    return IsCsiIntroducer(b) || IsSs3Introducer(b) || IsStringIntroducer(b);
}

constexpr uint8_t kManyIntermediates = 0xFF;

constexpr uint8_t kLinuxPrefix = '['; // "CSI [ A": the Linux console's F1..F5

// One small number per sequence shape: introducer, private marker,
// intermediate (only '$' is told apart from the others) and final byte.
// Kept dense, 13 bits, so a switch on it compiles to a jump table.
constexpr uint32_t SequenceId(uint8_t bIntroducer, uint8_t bPrefix, uint8_t bIntermediate, uint8_t bFinal)
{
    const uint32_t uIntroducer = bIntroducer == 'O' ? 1 : 0;
    const uint32_t uPrefix = bPrefix == 0 ? 0 : bPrefix == kLinuxPrefix ? 5 : bPrefix - 0x3C + 1u;
    const uint32_t uIntermediate = bIntermediate == 0                    ? 0
                                   : bIntermediate == '$'                ? 1
                                   : bIntermediate == kManyIntermediates ? 3
                                                                         : 2;
    return (uIntroducer << 12) | ((uPrefix & 7) << 9) | (uIntermediate << 7) | (bFinal & 0x7F);
}

struct SequenceFrame {
    uint32_t uId;          // SequenceId of the bytes below, for a kComplete frame
    uint8_t bIntroducer;   // '[', 'O', ']', 'P' or '_'
    uint8_t bPrefix;       // private marker '<' '=' '>' '?', kLinuxPrefix, or 0
    uint8_t bIntermediate; // the intermediate byte, 0, or kManyIntermediates
    uint8_t bFinal;        // final byte; BEL or '\\' for a string
    bool fMalformed;       // parameter bytes after an intermediate
    bool fParamsValid;     // params holds the parameter bytes as numbers
    const uint8_t *pbParams;
    size_t cbParams;
    size_t cbSequence; // bytes from the ESC on
    bool fTooLong;     // a kInvalid frame with no end within kMaxSequenceBytes
    CsiParams params;  // for CSI and SS3
};

// pb[0] is ESC and pb[1] a sequence introducer. kComplete: the frame
// describes a whole sequence. kNeedMore: the bytes so far start a sequence
// that does not end yet. kInvalid: the sequence stops early, cut by a byte
// that cannot belong to it or, with fNoMoreBytes, by the end of the input:
// cbSequence bytes are taken, the next is not; or, with fTooLong, it has no
// end within kMaxSequenceBytes and the rest must be discarded.
ParseStatus FrameSequence(const uint8_t *pb, size_t cb, bool fNoMoreBytes, SequenceFrame *pFrame);

struct DiscardResult {
    size_t cbSkipped;
    bool fDone;     // the sequence ended; fDone with nothing skipped means the
                    // first byte belongs to the next input
    bool fNeedMore; // an ESC at the end of a string might start its ST
};

// Skips the tail of a sequence that was too long to hold: control-sequence
// bytes up to and including a final byte, or a string body up to its
// terminator. A byte that cannot belong to the tail ends it untaken.
DiscardResult SkipDiscardedBytes(const uint8_t *pb, size_t cb, bool fString, bool fNoMoreBytes);

// A bracketed paste's start and end: "CSI 200 ~" and "CSI 201 ~".
constexpr uint32_t kBracketedPasteStart = 200;
constexpr uint32_t kBracketedPasteEnd = 201;

// frame is a "CSI n ~" whose one number is a paste's start or end: a marker
// in every keyboard mode, never a key.
inline bool IsPasteMarker(const SequenceFrame &frame)
{
    const CsiParams &params = frame.params;
    return frame.uId == SequenceId('[', 0, 0, '~') && frame.fParamsValid && params.cParams == 1 &&
           (params.rgValue[0][0] == kBracketedPasteStart || params.rgValue[0][0] == kBracketedPasteEnd);
}
