// The keyboard questions and their answers: the first time the run's mode
// makes input raw, the layer asks the terminal which keyboard protocol it
// speaks (see tracking.h); the reader parses the answers with the rest of the
// input and hands them over here; what they allow (keyboard_detection) goes
// on with the run's other reports.
#pragma once

#include <signal.h>

#include "console/console_api.h"
#include "console/parser/parser_state.h"

// The reports a mode asks for, where the terminal can be asked at all, with
// the keyboard protocol found whenever input is raw.
unsigned TrackingWanted(DWORD dwMode);

// The first time input goes raw: asks the questions. Raw already, so the
// answers are neither echoed nor held for a line. Asked again when raw input
// comes back after a restore that stopped awaiting the answers.
void AskKeyboardQuestions(DWORD dwMode, const sigset_t &setWait);

// Whether the answers are still awaited, and for how many more milliseconds
// (0 once the wait is over). Signal handlers call both.
bool AreKeyboardRepliesAwaited();
int KeyboardRepliesMsLeft();
// The answers are in (their device attributes came), or, with nullptr, did
// not come in time. Turns on what they allow: at once while the run's mode is
// in force, otherwise when it goes on again. Once a run.
void TakeKeyboardReplies(const TerminalReplies *pReplies);
// The answers to the first questions as they came, for the record views;
// false while none came (not yet, or never in time).
bool GetFirstTerminalReplies(TerminalReplies *pReplies);

// The answers came in an ending's drain or never will: none is awaited past
// an ending, nor after a continue. Where they were still awaited and came
// in the drain (a stop within their wait), they are asked for again once the
// run's mode is back.
// Signal handlers call it.
void StopAwaitingKeyboardReplies();

// Whether the terminal answered device attributes (to the first questions,
// or at an ending): one more such question is answered too. Signal handlers
// call both.
bool AnswersDeviceAttributes();
void NoteDeviceAttributesAnswered();
