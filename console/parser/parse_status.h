// The parser's two words for what it found, shared by every stage: how a
// step went, and what a whole sequence stands for.
#pragma once

// Every stage (UTF-8, framing, mouse bytes, the whole input) ends in one of
// these; what each stage has taken is counted beside it.
enum class ParseStatus {
    kComplete, // a whole input (or part, for a stage) was taken; for the
               // parser, its records are written (replies, strings and the
               // tail of an over-long sequence write none)
    kNeedMore, // the bytes so far are the start of an input; nothing taken
    kInvalid,  // malformed bytes were taken and stand as one key: U+FFFD for
               // bad UTF-8, a key with no code and no character for a bad,
               // cut or unknown sequence
};

// What a framed sequence stands for.
enum class SequenceKind {
    kKey,      // a key stroke, made into a down/up pair wrapped in its modifiers
    kKeyEvent, // one true key event from the terminal, a record as it stands
    kMouse,
    kFocus,
    kNoRecords,   // strings, key releases, replies no one asks about: taken, nothing to report
    kReply,       // an answer to one of the layer's questions: noted in the parser state
    kPasteMarker, // the start or the end of a bracketed paste: noted, nothing to report
    kUnknown,     // taken; stands as the unknown key
    kNeedMore,    // the raw bytes of an X10 mouse report are still coming
};
