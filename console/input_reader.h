// Terminal bytes -> queued console input records, for ReadConsoleInputW.
#pragma once

#include "console/console_api.h"

// How long a lone ESC (or any unfinished sequence) waits for its next byte
// before it is taken as it stands.
constexpr int kEscapeWaitMs = 30;

// The bytes read from the terminal and not yet parsed.
constexpr size_t kInputBufferBytes = 4096;

// Blocks until at least one record is queued, then moves up to cMax of them,
// oldest first, to pirOut. False once the input has ended (end of file or a
// hang-up) and every record made before that was handed out.
bool ReadInputRecords(INPUT_RECORD *pirOut, DWORD cMax, DWORD *pcRead);
