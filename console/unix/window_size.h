// The window's size while window input is on: the changes the reader turns
// into records, signalled (SIGWINCH) or polled.
#pragma once

#include "console/console_api.h"

// Before window input goes on: the size now is the size last reported, so
// that a change made once the reports are on is a change.
void TakeWindowSizeAsReported();
// As a mode goes into force: whether the reader must look at the size
// itself, as SIGWINCH comes only to the foreground of the terminal's own
// session, and only while the layer handles it.
void NoteWindowSizePolled();

// With window input on, whether the reader polls the size.
bool IsWindowSizePolled();
// With window input on: the terminal's size, when it differs from the size
// last reported, which it then becomes.
bool TakeWindowSizeChange(COORD *pcoordSize);
