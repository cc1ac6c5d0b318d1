// kitty key reports as true key events, for a terminal that reports event
// types: which shapes are key reports then, read as the stroke decoder reads
// them (key_reports.h) and finished as events.
#pragma once

#include "console/parser/key_strokes.h"
#include "console/parser/parse_status.h"
#include "console/parser/sequence_framing.h"

// Whether the frame has the shape of a kitty key report: "CSI ... u",
// "CSI n [; mods[:event]] ~", or "CSI [1 ; mods[:event]] X" for a final X
// that names an unmodified key. Other shapes keep their legacy meaning.
bool IsKittyKeyReport(const SequenceFrame &frame);

// "CSI code[:shifted[:base]] [; mods[:event] [; text]] u" and the legacy
// forms with an event type, as one key event: kKeyEvent with *pEvent filled
// in, or kUnknown for a key it does not know or malformed numbers.
SequenceKind DecodeKittyKeyEvent(const SequenceFrame &frame, KeyEvent *pEvent);
