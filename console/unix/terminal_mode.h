// The run's mode word over the terminal: read, and put in force.
#pragma once

#include "console/console_api.h"

// The mode word now in force: the terminal bits from termios, the rest as
// last set.
bool ReadInputMode(DWORD *pdwMode);

// Puts a mode other than the found one in force. On failure the terminal is
// left as it was before the call.
bool ApplyInputMode(DWORD dwMode);
