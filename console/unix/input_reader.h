// Terminal bytes -> queued console input records, for ReadConsoleInputW.
#pragma once

#include "console/console_api.h"
#include "console/input_facts.h"

// How long a lone ESC waits for its next byte before it is the Escape key:
// short, as a person waits for the key.
constexpr int kEscapeWaitMs = 30;

// How long a sequence begun beyond its ESC ("ESC [", "ESC O", part of a
// mouse report, a string), half a UTF-8 character, or the tail of an
// over-long sequence waits for its next byte before it is taken as cut: long
// enough for a slow link, which can split a sequence anywhere.
constexpr int kSequenceWaitMs = 500;

// Without SIGWINCH (the terminal is not the controlling one), how often the
// window's size is looked at while the reader waits.
constexpr int kWindowSizePollMs = 250;

// The reader's clock: milliseconds of CLOCK_MONOTONIC (it wraps).
uint32_t ReaderNowMs();

// Blocks until at least one record is queued, then moves up to cMax of them,
// oldest first, to pirOut. False once the input has ended (end of file or a
// hang-up) and every record made before that was handed out.
bool ReadInputRecords(INPUT_RECORD *pirOut, DWORD cMax, DWORD *pcRead);
// From now on, each record's facts are kept for GetLastReadFacts: only the
// views that show them pay for them. Only while no record is queued, so that
// no record is handed out with facts it was not given.
void KeepRecordFacts();
// Reads, parses and queues, as ReadInputRecords does but handing nothing
// out, until the terminal's answers to the first questions are in and the
// kitty flags pushed on their strength were read back, or the wait for
// either is over, or the input ends.
void AwaitFirstAnswers();
// The kitty keyboard flags the keys are read in: the terminal's last flags
// reply since they were pushed.
uint32_t KeyboardFlagsInForce();
// The facts of record iRecord of the last ReadInputRecords; nothing known
// for an index it did not fill.
void GetLastReadFacts(DWORD iRecord, InputRecordFacts *pFacts);
