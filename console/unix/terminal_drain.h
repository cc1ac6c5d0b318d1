// The drain at an ending: what the terminal still sends for the run is read
// through the parser (ending_input) and thrown away before the shell can
// read it.
#pragma once

#include <stddef.h>
#include <stdint.h>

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

// The reader's parser state and the bytes it has read but not parsed yet,
// noted after each parse: an ending reads on from there. A signal handler
// takes only whether a paste is open, as the reader may be at work.
void NoteReaderInput(const InputParserState *pState, const uint8_t *pbUnparsed, size_t cbUnparsed);

// The drain on the main line, with the reader not at work: reads on from
// where it stopped. The terminal is still raw.
void DrainEndingInput(int fd);
// The drain in a signal handler: async-signal-safe calls only.
void DrainEndingInputFromSignal(int fd);

// What is still queued was typed for the run, raw, or is a mouse or focus
// report: the shell would take it for garbage on its command line.
void DiscardUnreadInput(int fd);
