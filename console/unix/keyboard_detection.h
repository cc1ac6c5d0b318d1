// What the terminal's answers to the layer's questions say: which keyboard
// protocol to turn on for true key events. Pure: no descriptor, no clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/parser/parser_state.h"

// How long the answers are awaited after the questions: a local terminal
// answers within milliseconds, one over a slow ssh link within its round
// trip, a few hundred milliseconds at worst. Nothing waits for them while
// the run goes on (keys are read and reported meanwhile); only an ending
// within this time waits, in its drain, for answers still on their way, so
// that none of them reaches the shell.
constexpr int kDetectWaitMs = 1000;

// The reports to turn on for what the terminal answered before its device
// attributes: win32-input-mode where the terminal knows it and has it off
// (on already, or on for good, the keys come as key records as they are),
// otherwise the kitty keyboard flags where the terminal answered their
// query, otherwise none.
unsigned KeyboardTrackingForReplies(const TerminalReplies &replies);
