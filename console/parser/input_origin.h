// Where each record of one input came from: the protocol its bytes are in,
// the bytes themselves, and which records the parser made up around what
// the terminal sent. Worked out from an input's bytes and records alone, so
// the loop's quick path and the general grammar, which make the same
// records of the same bytes, give the same facts. Pure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"
#include "console/input_facts.h"

// The names a record's pszVia takes on a terminal.
extern const char *const kViaKitty;
extern const char *const kViaWin32InputMode;
extern const char *const kViaCsi;
extern const char *const kViaSs3;
extern const char *const kViaText;
extern const char *const kViaSgrMouse;
extern const char *const kViaX10Mouse;
extern const char *const kViaUrxvtMouse;
extern const char *const kViaFocus;
extern const char *const kViaSize;

// The protocol of the input whose cb bytes at pb made the cRecords records
// at pir.
const char *InputVia(const uint8_t *pb, size_t cb, const INPUT_RECORD *pir, size_t cRecords);

// Fills pFacts[0, cRecords) for the records one input made of its bytes.
void DescribeInputRecords(const uint8_t *pb, size_t cb, const INPUT_RECORD *pir, size_t cRecords,
                          InputRecordFacts *pFacts);
