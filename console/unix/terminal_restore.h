// The way back to the settings found, from the main line and from a signal
// handler.
#pragma once

// Puts back the very settings found, after turning off every report turned
// on. Does nothing when nothing was changed.
bool RestoreTerminal();

// The same restore, with async-signal-safe calls only, for signal handlers
// (which keep errno themselves).
void RestoreTerminalFromSignal();
