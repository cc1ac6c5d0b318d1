// The terminal behind standard input: the one descriptor the layer uses for
// termios, the window size, reads and control sequences; the mode found at
// start; and the way back to it.
#pragma once

#include "console/console_api.h"
#include "console/parser/parser_state.h"

// At every ending, input still arriving for the run is read and thrown away
// until none has come for kDrainQuietMs, for at most kDrainLimitMs in all.
// The quiet window outlasts the gaps of a terminal that sends the rest of a
// big paste in pieces. Where the terminal answers device attributes, the
// drain also asks it once more and waits for that answer, which comes after
// all it sent before (a key let go over a slow link, the flags read back
// after a push); and a paste under way is read to its end marker.
constexpr int kDrainQuietMs = 250;
constexpr int kDrainLimitMs = 2000;

// True once standard input is a terminal and the layer holds a descriptor for
// it; the first success also saves the terminal's settings as found.
bool OpenConsoleTerminal();
int ConsoleTerminalFd();

// The mode word now in force: the terminal bits from termios, the rest as
// last set.
bool ReadInputMode(DWORD *pdwMode);
// The mode word the terminal was found in.
DWORD FoundInputMode();
// The bits of the mode in force that the layer keeps itself (window, mouse
// and those with no terminal meaning).
DWORD LayerInputModeBits();

// Puts a mode other than the found one in force. On failure the terminal is
// left as it was before the call.
bool ApplyInputMode(DWORD dwMode);
// Puts back the very settings found, after turning off every report turned
// on. Does nothing when nothing was changed.
bool RestoreTerminal();
// After the process was stopped and continued: the run's mode again. From
// the background this stops the process (SIGTTOU) until it is brought to the
// foreground, where the mode then goes on.
void ReapplyInputModeAfterContinue();

// The first time the run's mode makes input raw, the layer asks the
// terminal which keyboard protocol it speaks (see tracking.h); the reader
// parses the answers with the rest of the input and hands them over here.
// Whether they are still awaited, and for how many more milliseconds (0
// once the wait is over).
bool AreKeyboardRepliesAwaited();
int KeyboardRepliesMsLeft();
// The answers are in (their device attributes came), or, with nullptr, did
// not come in time. Turns on what they allow: at once while the run's mode is
// in force, otherwise when it goes on again. Once a run.
void TakeKeyboardReplies(const TerminalReplies *pReplies);
// The reader's parser state and the bytes it has read but not parsed yet,
// noted after each parse: an ending reads on from there. A signal handler
// takes only whether a paste is open, as the reader may be at work.
void NoteReaderInput(const InputParserState *pState, const uint8_t *pbUnparsed, size_t cbUnparsed);
// Whether the layer's kitty keyboard flags were popped since the last call:
// the terminal sends keys in its own encoding again until the flags are
// pushed and read back once more.
bool TakeKittyKeyboardPopped();

// With window input on, whether the reader must look at the window's size
// itself: SIGWINCH comes only to the foreground of the terminal's own
// session, and only while the layer handles it.
bool IsWindowSizePolled();

// With window input on: the terminal's size, when it differs from the size
// last reported, which it then becomes.
bool TakeWindowSizeChange(COORD *pcoordSize);

// The same restore, with async-signal-safe calls only, for signal handlers
// (which keep errno themselves).
void RestoreTerminalFromSignal();
