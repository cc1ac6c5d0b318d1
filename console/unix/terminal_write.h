// Control text written to the terminal with a bound on the wait: a terminal
// may hold its output (Scroll Lock, a stopped flow) or be slow to read it
// (its output queue full), and an ending must not wait on it for ever.
#pragma once

#include <signal.h>
#include <stddef.h>

// How long a write of the text that turns reports off waits, in all, for the
// terminal to take it.
constexpr int kTerminalWriteWaitMs = 1000;

// Writes as much of the text as the terminal takes within msWait (-1: no
// bound), retrying what a write left over; returns how many bytes went out.
// With psetDuringWait, the wait runs with that signal mask (ppoll), so that
// signals held back meanwhile can still end the process. A blocking
// descriptor is written a byte at a time, each once poll says there is room,
// so that no write can block past the bound. Signal handlers call it (with
// psetDuringWait null: only write, poll, fcntl and clock_gettime).
size_t WriteWithinWait(int fd, const char *pch, size_t cch, int msWait, const sigset_t *psetDuringWait);

// Writes the text that turns off each report in track, one report after the
// other, within msWait in all; returns the reports whose text went out whole.
// A report whose text was cut short still counts as on: written whole again
// later, the cut sequence is cancelled by the escape that starts the next.
unsigned WriteTrackingOff(int fd, unsigned track, int msWait);
