// The layer's signal handlers: a signal that ends or stops the process puts
// the terminal back first, with the restore it is handed; window changes and
// continues wake the reader through a self-pipe.
#pragma once

#include <signal.h>

// Installs the handlers, once, for each signal still at its default action.
// pfnRestoreFromSignal puts the terminal back before an ending or a stop,
// with async-signal-safe calls only; the first one handed in stays.
bool InstallSignalHandlers(void (*pfnRestoreFromSignal)());

// Whether SIGWINCH runs the layer's handler (it is left alone when ignored).
bool IsWindowSignalHandled();

// The self-pipe's reading end, for the reader's poll; -1 before install.
int SignalWakeupFd();

constexpr unsigned kSignalWindowChanged = 1;
constexpr unsigned kSignalContinued = 2;
// Empties the self-pipe and returns what happened since the last call.
unsigned TakeSignalEvents();
// Whether a continue came that TakeSignalEvents has not yet handed over.
bool IsContinuePending();

// Holds back the signals that run the layer's handlers while the terminal's
// state is being changed, so that a handler always sees that state whole.
void BlockConsoleSignals(sigset_t *psetOld);
void RestoreSignalMask(const sigset_t &setOld);

// Once the settings found are back, keys raise SIGINT, SIGQUIT and SIGTSTP
// again. Those the run's last input raises come after it is over and must
// not change how it ends: adds them to the mask to restore, except those in
// setPending (sent from elsewhere before) or already held. Released again to
// the mask to restore when a run's mode goes back on.
void HoldKeyboardSignals(sigset_t *psetMask, const sigset_t &setPending);
void ReleaseKeyboardSignals(sigset_t *psetMask);
