// Terminal mouse reports -> MOUSE_EVENT records, with the button state and
// the double-click tracker carried in the parser state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"
#include "console/parser/csi_params.h"
#include "console/parser/parse_status.h"
#include "console/parser/parser_state.h"

// A report as the terminal sent it, before the console's view of it.
struct MouseReport {
    uint32_t uCode; // button code without the +32 of the byte encodings
    uint32_t x;     // zero-based cell
    uint32_t y;
    bool fSgrRelease; // final 'm' of the SGR form
};

// The largest 1-based cell number a report may carry.
constexpr uint32_t kMaxCoordinate = 65535;
// Button codes (without the +32 of the byte forms) fit a byte.
constexpr uint32_t kMaxButtonCode = 255;

// "CSI < Cb ; Cx ; Cy M|m": exactly three numbers, coordinates 1..65535.
bool DecodeSgrMouse(const CsiParams &params, bool fRelease, MouseReport *pReport);

// "CSI Cb ; Cx ; Cy M" (mode 1015): as SGR, with Cb still +32.
bool DecodeUrxvtMouse(const CsiParams &params, MouseReport *pReport);

// The bytes after "CSI M": three values, each a raw byte (X10 and normal
// mode) or, from 128 on, a two-byte UTF-8 form (mode 1005). *pcbTaken is the
// bytes that belong to the report, also when it is kInvalid.
ParseStatus DecodeByteMouse(const uint8_t *pb, size_t cb, bool fNoMoreBytes, MouseReport *pReport,
                            size_t *pcbTaken);

// Turns a report into a record and updates the held buttons and the
// double-click tracker. False when the report makes no record.
bool ApplyMouseReport(InputParserState *pState, const MouseReport &report, bool fSgr, uint32_t msNow,
                      INPUT_RECORD *pir);
