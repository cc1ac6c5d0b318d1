// Turns the terminal's reports on and off with the texts of tracking.h, and
// keeps count of which are on, so that any ending turns off exactly those.
#pragma once

#include <signal.h>
#include <stddef.h>

// The kTrack* reports the terminal was asked for and not yet told to stop.
// Signal handlers read it.
unsigned TrackingOn();

// Writes all of the text that turns a report on. The wait for room has no
// bound, but runs with setWait, the signal mask from before the layer's
// signals were held back, so that an ending still ends the run while the
// terminal holds its output: what is counted as on by then is what a handler
// turns off.
bool WriteToTerminal(const char *pch, size_t cch, const sigset_t &setWait);

// Turns off what the terminal took the off text of, within a bound: a report
// whose text did not get out whole still counts as on, for the next try.
// Signal handlers call it.
void TurnTrackingOff(unsigned trackOff);

// Turns reports off, then on, until exactly trackWant is on; those in
// trackResend are turned on again even if on already. A report counts as on
// from just before its sequence is written, so a signal arriving meanwhile
// still turns it off; but the kitty flags count as pushed only once the push
// is out whole, and are never pushed again while counted as pushed, as a pop
// of ours without a push of ours would take someone else's entry off the
// terminal's stack. setWait: the signal mask for the waits of the on text.
bool SetTracking(unsigned trackWant, const sigset_t &setWait, unsigned trackResend = 0);

// Whether the layer's kitty keyboard flags were popped since the last call:
// the terminal sends keys in its own encoding again until the flags are
// pushed and read back once more.
bool TakeKittyKeyboardPopped();
