// Terminal input bytes -> console input records. Pure: no I/O, no clock, no
// allocation; the caller owns the bytes, the time and the decision that no
// more bytes are coming.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_api.h"
#include "console/parser/key_strokes.h"
#include "console/parser/parse_status.h"
#include "console/parser/parser_state.h"

// Most records one call can make: a key stroke's (a true key event makes
// two at most, a mouse or focus report one).
constexpr size_t kMaxRecordsPerInput = kMaxKeyStrokeRecords;

// The most bytes a caller holds unparsed: the console reader's buffer. A
// caller whose buffer is full is never asked to wait for more.
constexpr size_t kInputBufferBytes = 4096;

// Kept to twelve bytes: the hot path returns it in registers.
struct ParseResult {
    ParseStatus status;
    uint32_t cbConsumed; // bytes taken from the front of the input; 0 for kNeedMore
    uint32_t cRecords;   // records written to the output
};

void InitInputParser(InputParserState *pState);

// True while an input whose bytes were all taken has not ended yet (the
// tail of an over-long sequence): the wait for its next byte still runs.
bool IsInputUnfinished(const InputParserState &state);
// True between the start of a bracketed paste and its end: the terminal is
// still sending what was pasted.
bool IsPasteOpen(const InputParserState &state);
// No byte came within the wait: that input has ended, and what comes next
// is input of its own.
void EndInputAfterPause(InputParserState *pState);

// What the bytes left over at the end of a read wait for, if anything.
enum class InputWait {
    kNone,     // nothing: every input so far has ended
    kEscape,   // a lone ESC, or two: the Escape key once a person's pause shows that no byte follows
    kSequence, // the rest of a sequence or of a UTF-8 character, or the tail of an over-long sequence
};
// The wait for the cb bytes at pb, which the parser left untaken.
InputWait PendingInputWait(const InputParserState &state, const uint8_t *pb, size_t cb);

// Once a device attributes reply has come (the last of any answers to the
// layer's questions), moves the replies noted up to it to *pReplies and
// clears them; until then returns false and keeps them.
bool TakeTerminalReplies(InputParserState *pState, TerminalReplies *pReplies);
// Forgets the replies noted so far: they were for someone else to take.
void ForgetTerminalReplies(InputParserState *pState);
// The terminal's keyboard flags were popped: keys are in its own encoding
// again, until a flags reply says otherwise.
void ResetKeyboardFlags(InputParserState *pState);
// The keys are read as the Linux console sends them (its TERM says so).
void SetLinuxConsoleKeys(InputParserState *pState, bool fLinuxConsole);

// Parses the one key, report or character at the front of pbInput by the
// general grammar and writes its records to pirOut, which has room for
// kMaxRecordsPerInput records. fNoMoreBytes says that no byte follows within
// the wait, so an incomplete start (a lone ESC, half a UTF-8 character) must
// be decided now; with it set and cbInput > 0 the result is never kNeedMore.
// msNow is a millisecond clock reading (it may wrap) used only for double
// clicks. The loop over a buffer (ParseInputBuffer) has the one fast path.
ParseResult ParseInputBytes(InputParserState *pState, const uint8_t *pbInput, size_t cbInput,
                            bool fNoMoreBytes, uint32_t msNow, INPUT_RECORD *pirOut);
