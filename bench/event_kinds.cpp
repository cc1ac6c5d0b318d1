/*
 * Tallies one byte stream by event kind through two parsers, so their totals can be compared index
 * by index. On our side FeedLikeReader gets CountingRoom for space and CountInputs for sorting,
 * and a TamselCounter carries the held buttons from one input to the next. On the other side bytes
 * are pushed into libtermkey in chunks and each key it returns is sorted by type. OpenBenchTermkey
 * supplies that instance after proving with a probe key that its terminfo entry is in use.
 */
#include "bench/event_kinds.h"

#include <cstdlib>

#include "bench/reader_feed.h"
#include "console/parser/input_parser.h"

// Indexed by EventKind, so the order must follow the enum; a missing string would leave a null
// pointer at the end.
const char *const kEventKindNames[kKindCount] = {
    "key",        "key_release", "mouse_press", "mouse_release", "mouse_motion",
    "mouse_drag", "mouse_wheel", "focus",       "no_records",    "other"};

namespace {

EventKind ClassifyMouseRecord(const MOUSE_EVENT_RECORD &mer, DWORD dwHeldBefore)
{
    switch (mer.dwEventFlags) {
    case MOUSE_WHEELED:
    case MOUSE_HWHEELED:
        return kKindMouseWheel;
    case MOUSE_MOVED:
        return mer.dwButtonState == 0 ? kKindMouseMotion : kKindMouseDrag;
    // With button 1 held, a state of 3 leaves 3 & ~1 = 2, a press; going back from 3 to 1 leaves
    // 0, a release.
    default:
        // A press adds a button to those held; a release takes one away.
        return (mer.dwButtonState & ~dwHeldBefore) != 0 ? kKindMousePress : kKindMouseRelease;
    }
}

struct TamselCounter {
    EventCounts counts;
    DWORD dwHeld; // the buttons held, to tell a press from a release
};

EventKind ClassifyTamselInput(TamselCounter *pCounter, const ParseResult &result,
                              const INPUT_RECORD *pirRecords)
{
    if (result.status != ParseStatus::kComplete)
        return kKindOther;
    // Tested before pirRecords[0] is read, because an input without records has no first record.
    // That first record alone sets the kind, so a stroke's down and up records count once.
    if (result.cRecords == 0)
        return kKindNoRecords;
    const INPUT_RECORD &ir = pirRecords[0];
    switch (ir.EventType) {
    case KEY_EVENT:
        // A stroke starts with a key going down; a key-up record first is a
        // true release.
        return ir.Event.KeyEvent.bKeyDown ? kKindKey : kKindKeyRelease;
    case MOUSE_EVENT: {
        const EventKind kind = ClassifyMouseRecord(ir.Event.MouseEvent, pCounter->dwHeld);
        // Stored after classifying, which needs the buttons as they were before this record.
        pCounter->dwHeld = ir.Event.MouseEvent.dwButtonState;
        return kind;
    }
    case FOCUS_EVENT:
        return kKindFocus;
    default:
        return kKindOther;
    }
}

// Each input of a read on its own, from the results the loop keeps.
struct CountingSink {
    TamselCounter counter;
    INPUT_RECORD rgir[4 * kMaxRecordsPerInput];
    ParseResult rgResults[4];
};

InputSink CountingRoom(void *pContext)
{
    CountingSink &sink = *static_cast<CountingSink *>(pContext);
    return {sink.rgir, 4 * kMaxRecordsPerInput, sink.rgResults, 4};
}

bool CountInputs(void *pContext, const InputSink &room, const uint8_t *, size_t, const BufferTaken &taken)
{
    CountingSink &sink = *static_cast<CountingSink *>(pContext);
    const INPUT_RECORD *pir = room.pirRecords;
    // The inputs' records lie back to back: counts of 2, 0 and 1 start at offsets 0, 2 and 2. The
    // step is capped at the room one input can have.
    for (size_t i = 0; i < taken.cInputs; ++i) {
        ++sink.counter.counts.rgc[ClassifyTamselInput(&sink.counter, room.pResults[i], pir)];
        pir +=
            room.pResults[i].cRecords < kMaxRecordsPerInput ? room.pResults[i].cRecords : kMaxRecordsPerInput;
    }
    return true;
}

} // namespace

EventCounts CountTamselEvents(const std::string &stream)
{
    CountingSink sink{};
    FeedLikeReader(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(),
                   {CountingRoom, CountInputs, &sink}, nullptr, nullptr);
    return sink.counter.counts;
}

EventKind ClassifyTermkeyKey(TermKey *ptk, const TermKeyKey &key)
{
    switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
    case TERMKEY_TYPE_FUNCTION:
    case TERMKEY_TYPE_KEYSYM:
        return kKindKey;
    case TERMKEY_TYPE_MOUSE: {
        TermKeyMouseEvent event;
        int nButton = 0, nLine = 0, nCol = 0;
        termkey_interpret_mouse(ptk, &key, &event, &nButton, &nLine, &nCol);
        // The report's own button code: libtermkey names plain motion a
        // release and sideways wheels unknown.
        const unsigned uCode = static_cast<unsigned char>(key.code.mouse[0]);
        // Bits are tested from wheel to motion to button: 65 is a wheel, 35 (32 + 3, no button)
        // motion and 32 a drag. SGR presses and releases share a code, so only the event separates
        // them.
        if (uCode & 0x40)
            return kKindMouseWheel;
        if (uCode & 0x20)
            return (uCode & 3) == 3 ? kKindMouseMotion : kKindMouseDrag;
        if (event == TERMKEY_MOUSE_RELEASE)
            return kKindMouseRelease;
        return event == TERMKEY_MOUSE_PRESS ? kKindMousePress : kKindOther;
    }
    case TERMKEY_TYPE_UNKNOWN_CSI: {
        long rgArgs[16];
        size_t cArgs = 16;
        unsigned long ulCmd = 0;
        if (termkey_interpret_csi(ptk, &key, rgArgs, &cArgs, &ulCmd) == TERMKEY_RES_KEY &&
            (ulCmd == 'I' || ulCmd == 'O'))
            return kKindFocus;
        return kKindOther;
    }
    default:
        return kKindOther;
    }
}

EventCounts CountLibtermkeyEvents(TermKey *ptk, const std::string &stream, size_t cbChunk)
{
    EventCounts counts{};
    size_t iByte = 0;
    TermKeyKey key;
    while (iByte < stream.size()) {
        size_t cbPush = termkey_get_buffer_remaining(ptk);
        if (cbPush > cbChunk)
            cbPush = cbChunk;
        if (cbPush > stream.size() - iByte)
            cbPush = stream.size() - iByte;
        iByte += termkey_push_bytes(ptk, stream.data() + iByte, cbPush);
        // Draining after each push frees buffer room for the next one; a sequence cut by the
        // chunk's end waits for its remaining bytes.
        while (termkey_getkey(ptk, &key) == TERMKEY_RES_KEY)
            ++counts.rgc[ClassifyTermkeyKey(ptk, key)];
    }
    // No more bytes will come, so a held-back partial sequence is forced out and counted.
    while (termkey_getkey_force(ptk, &key) == TERMKEY_RES_KEY)
        ++counts.rgc[ClassifyTermkeyKey(ptk, key)];
    return counts;
}

TermKey *OpenBenchTermkey(const char *pszTerminfoDir, const char **ppszError)
{
    // Must precede termkey_new_abstract, which looks the entry up; the setting stays for the whole
    // process.
    setenv("TERMINFO", pszTerminfoDir, 1);
    TermKey *ptk = termkey_new_abstract("tamsel-bench-xterm", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (ptk == nullptr) {
        *ppszError = "termkey_new_abstract failed";
        return nullptr;
    }
    // The probe key exists only in our entry: without it libtermkey would
    // fall back to its CSI driver alone and measure less work.
    termkey_push_bytes(ptk, "\x1b[99z", 5);
    TermKeyKey key;
    // Taking the probe key also empties the buffer, so it never reaches a count. The caller owns
    // the returned instance and must destroy it.
    const bool fLoaded = termkey_getkey(ptk, &key) == TERMKEY_RES_KEY && key.type == TERMKEY_TYPE_FUNCTION &&
                         key.code.number == 63;
    if (!fLoaded) {
        termkey_destroy(ptk);
        *ppszError = "the tamsel-bench-xterm terminfo entry did not load";
        return nullptr;
    }
    return ptk;
}
