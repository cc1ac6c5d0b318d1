// Sorting what each parser makes of the stream into kinds, so a benchmark can
// show that both read the same events from the same bytes.
#pragma once

#include <termkey.h>

#include <cstddef>
#include <cstdint>
#include <string>

enum EventKind : size_t {
    kKindKey,          // a key stroke (text, a control key or a key sequence), or a true key press
    kKindKeyRelease,   // a true key release, from a terminal that reports them
    kKindMousePress,   // a button goes down
    kKindMouseRelease, // a button comes up
    kKindMouseMotion,  // the pointer moves with no button held
    kKindMouseDrag,    // the pointer moves with a button held
    kKindMouseWheel,   // a wheel notch, vertical or sideways
    kKindFocus,        // focus in or out
    kKindNoRecords,    // taken with no record: an answer to the layer's questions
    kKindOther,        // anything else: malformed bytes, an unknown sequence
    kKindCount,
};

extern const char *const kEventKindNames[kKindCount];

struct EventCounts {
    uint64_t rgc[kKindCount];
};

// Every input our parser takes from the stream, fed as the console reader
// takes it (FeedLikeReader).
EventCounts CountTamselEvents(const std::string &stream);

// Every key libtermkey returns for the stream, pushed in chunks of cbChunk.
EventCounts CountLibtermkeyEvents(TermKey *ptk, const std::string &stream, size_t cbChunk);

// One libtermkey key's kind.
EventKind ClassifyTermkeyKey(TermKey *ptk, const TermKeyKey &key);

// libtermkey with the xterm keys and the mouse entry that leaves SGR reports
// to its CSI driver (bench/tamsel-bench.terminfo, compiled into
// pszTerminfoDir). Null, with *ppszError set, when the entry did not load.
TermKey *OpenBenchTermkey(const char *pszTerminfoDir, const char **ppszError);
