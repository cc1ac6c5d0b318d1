// The modifier bits of a record's control-key state under short names, for
// tables of expected records.
#pragma once

#include "console/console_api.h"

inline constexpr DWORD kShift = SHIFT_PRESSED;
inline constexpr DWORD kAlt = LEFT_ALT_PRESSED;
inline constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
