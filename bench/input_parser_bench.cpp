// Our input parser against libtermkey on the same byte streams, and the
// floor: a scan of the same bytes for ESC. The parser runs as the console
// reader runs it: reads into the reader's buffer, the reader's clock once per
// read, the buffer parsed into the reader's own queue, the records handed
// out in the monitor's batches. It also runs as the reader runs it for the
// detail and JSON views: each record's facts kept in the queue and handed
// out beside the records of each read. Each benchmark also reports what it
// read, kind by kind, so the figures can be checked to measure the same
// events.
// The sequence-heavy stream's inputs also run grouped by kind and one kind
// at a time, against libtermkey's CSI driver: where the time goes.
#include <benchmark/benchmark.h>
#include <termkey.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_stream.h"
#include "bench/event_kinds.h"
#include "bench/reader_feed.h"
#include "bench/stream_parts.h"
#include "console/input_facts.h"
#include "console/unix/input_queue.h"
#include "console/unix/record_queue.h"

namespace {

constexpr size_t kStreamBytes = 400 * 1024;
// What the monitor asks ReadConsoleInput for at a time.
constexpr size_t kMonitorBatch = 128;

// The libtermkey setups a stream is measured against.
enum Rivals { kBothSetups, kCsiDriverOnly, kNoRival };

struct BenchStream {
    const char *pszName;
    std::string (*pfnBuild)(size_t cbTarget);
    // kitty's key events (press, repeat, release) are beyond libtermkey.
    Rivals rivals;
    bool fMain; // one of the streams the figures are for, with the floor beside it
};

// The sequence-heavy stream's inputs, grouped by their kind, or one kind
// alone: where the time goes on it.
std::string BuildSequencesByKind(size_t cbTarget)
{
    const StreamParts parts = SplitByShape(BuildSequenceStream(cbTarget));
    std::string stream;
    for (const std::string &part : parts.rgPart)
        stream += part;
    return stream;
}

template <InputShape kShape> std::string BuildSequencesOfShape(size_t cbTarget)
{
    return SplitByShape(BuildSequenceStream(cbTarget)).rgPart[kShape];
}

const BenchStream kStreams[] = {
    {"text", BuildTerminalStream, kBothSetups, true},
    {"sequences", BuildSequenceStream, kBothSetups, true},
    {"kitty", BuildKittyStream, kNoRival, true},
    {"sequences_by_kind", BuildSequencesByKind, kCsiDriverOnly, false},
    {"sequences_text", BuildSequencesOfShape<kShapeText>, kCsiDriverOnly, false},
    {"sequences_utf8", BuildSequencesOfShape<kShapeUtf8>, kCsiDriverOnly, false},
    {"sequences_sgr_mouse", BuildSequencesOfShape<kShapeSgrMouse>, kCsiDriverOnly, false},
    {"sequences_csi_final", BuildSequencesOfShape<kShapeCsiFinal>, kCsiDriverOnly, false},
    {"sequences_csi_numbers", BuildSequencesOfShape<kShapeCsiNumbers>, kCsiDriverOnly, false},
    {"sequences_ss3", BuildSequencesOfShape<kShapeSs3>, kCsiDriverOnly, false},
};
constexpr size_t kStreamCount = sizeof(kStreams) / sizeof(kStreams[0]);
const std::string &Stream(size_t iStream)
{
    static std::string rgStreams[kStreamCount];
    if (rgStreams[iStream].empty())
        rgStreams[iStream] = kStreams[iStream].pfnBuild(kStreamBytes);
    return rgStreams[iStream];
}

void SetCounters(benchmark::State &state, size_t iStream, const EventCounts &counts, size_t cEventsPerPass)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream(iStream).size()));
    state.counters["events"] = benchmark::Counter(static_cast<double>(cEventsPerPass),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    for (size_t i = 0; i < kKindCount; ++i)
        state.counters[std::string("n_") + kEventKindNames[i]] = static_cast<double>(counts.rgc[i]);
    state.counters["stream_bytes"] = static_cast<double>(Stream(iStream).size());
}

// The reader's queue and its sink, emptied by the monitor's reads whenever
// it is full.
struct ReaderRecords {
    RecordQueue queue;
    QueueSink queueSink;
    size_t cInputs;
    size_t cTaken; // by the last batch
    INPUT_RECORD rgirBatch[kMonitorBatch];
    // The facts of the last batch's records, when they are kept: the
    // reader's copy for GetInputRecordFacts.
    InputRecordFacts rgFactsBatch[kMonitorBatch];
};

// What ReadConsoleInputW hands the monitor once the queue is full, as
// ReadInputRecords takes it: the records, and their facts only once a view
// asked for them.
void HandOutBatch(void *pContext)
{
    ReaderRecords &records = *static_cast<ReaderRecords *>(pContext);
    records.cTaken = TakeRecords(&records.queue, records.rgirBatch, kMonitorBatch,
                                 records.queueSink.fKeepFacts ? records.rgFactsBatch : nullptr);
    benchmark::DoNotOptimize(records.rgirBatch[0]);
}

// What ReadInputRecords does with the stream: the reader's buffer parsed
// into its queue, a batch handed to the monitor whenever it is full. With
// fKeepFacts, as for the detail and JSON views (KeepRecordFacts).
void FeedReaderQueue(const std::string &stream, bool fKeepFacts, ReaderRecords *pRecords)
{
    ClearRecordQueue(&pRecords->queue);
    pRecords->queueSink = {&pRecords->queue, true, fKeepFacts};
    pRecords->cTaken = 0;
    pRecords->cInputs = FeedLikeReader(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(),
                                       ToBufferSink(&pRecords->queueSink), HandOutBatch, pRecords);
}

void BM_Tamsel(benchmark::State &state, size_t iStream, bool fKeepFacts)
{
    const std::string &stream = Stream(iStream);
    static ReaderRecords s_records;
    size_t cInputs = 0;
    for (auto _ : state) {
        FeedReaderQueue(stream, fKeepFacts, &s_records);
        cInputs = s_records.cInputs;
        benchmark::ClobberMemory();
    }
    SetCounters(state, iStream, CountTamselEvents(stream), cInputs);
}

// The parser's loop alone, with no queue: each read's records written over
// the last's. Beside BM_Tamsel it shows what the reader's queue and the
// hand-out to the monitor cost.
struct Scratch {
    INPUT_RECORD rgir[kRecordQueueCapacity];
    size_t cInputs;
};

InputSink ScratchRoom(void *pContext)
{
    return {static_cast<Scratch *>(pContext)->rgir, kRecordQueueCapacity, nullptr, 0};
}

bool ScratchWritten(void *pContext, const InputSink &room, const uint8_t *, size_t, const BufferTaken &taken)
{
    benchmark::DoNotOptimize(room.pirRecords[0]);
    static_cast<Scratch *>(pContext)->cInputs += taken.cInputs;
    return true;
}

void BM_TamselParserLoop(benchmark::State &state, size_t iStream)
{
    const std::string &stream = Stream(iStream);
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(stream.data());
    static Scratch s_scratch;
    size_t cInputs = 0;
    for (auto _ : state) {
        s_scratch.cInputs = 0;
        FeedLikeReader(pb, stream.size(), {ScratchRoom, ScratchWritten, &s_scratch}, nullptr, nullptr);
        cInputs = s_scratch.cInputs;
        benchmark::ClobberMemory();
    }
    SetCounters(state, iStream, CountTamselEvents(stream), cInputs);
}

// Pushes the stream as the console reader would read it and takes every
// key, interpreting the mouse reports as a monitor must.
size_t RunTermkeyPass(TermKey *ptk, const std::string &stream)
{
    const char *pch = stream.data();
    const size_t cb = stream.size();
    size_t iByte = 0;
    size_t cInputs = 0;
    TermKeyKey key;
    while (iByte < cb) {
        size_t cbPush = termkey_get_buffer_remaining(ptk);
        if (cbPush > cb - iByte)
            cbPush = cb - iByte;
        iByte += termkey_push_bytes(ptk, pch + iByte, cbPush);
        while (termkey_getkey(ptk, &key) == TERMKEY_RES_KEY) {
            if (key.type == TERMKEY_TYPE_MOUSE) {
                TermKeyMouseEvent event;
                int nButton = 0, nLine = 0, nCol = 0;
                termkey_interpret_mouse(ptk, &key, &event, &nButton, &nLine, &nCol);
                benchmark::DoNotOptimize(nLine);
            }
            benchmark::DoNotOptimize(key);
            ++cInputs;
        }
    }
    while (termkey_getkey_force(ptk, &key) == TERMKEY_RES_KEY)
        ++cInputs;
    return cInputs;
}

void RunLibtermkey(benchmark::State &state, size_t iStream, TermKey *ptk)
{
    const std::string &stream = Stream(iStream);
    termkey_set_buffer_size(ptk, kInputBufferBytes);
    size_t cInputs = 0;
    for (auto _ : state) {
        cInputs = RunTermkeyPass(ptk, stream);
        benchmark::ClobberMemory();
    }
    SetCounters(state, iStream, CountLibtermkeyEvents(ptk, stream, kInputBufferBytes), cInputs);
    termkey_destroy(ptk);
}

// libtermkey as it reads an xterm: its terminfo keys first, then its CSI
// driver, which takes the SGR mouse reports.
void BM_Libtermkey(benchmark::State &state, size_t iStream)
{
    const char *pszError = nullptr;
    TermKey *ptk = OpenBenchTermkey(TAMSEL_BENCH_TERMINFO_DIR, &pszError);
    if (ptk == nullptr) {
        state.SkipWithError(pszError);
        return;
    }
    RunLibtermkey(state, iStream, ptk);
}

// libtermkey with no terminfo entry: its CSI driver alone.
void BM_LibtermkeyCsiOnly(benchmark::State &state, size_t iStream)
{
    TermKey *ptk =
        termkey_new_abstract("tamsel-bench-no-terminfo", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (ptk == nullptr) {
        state.SkipWithError("termkey_new_abstract failed");
        return;
    }
    RunLibtermkey(state, iStream, ptk);
}

// No parser can read the bytes faster than it can find the ESC bytes in them.
// Every escape sequence of these streams has one ESC and no ESC stands
// alone, so the count is also the number of sequences.
void BM_MemchrFloor(benchmark::State &state, size_t iStream)
{
    const std::string &stream = Stream(iStream);
    const char *pchEnd = stream.data() + stream.size();
    size_t cEscapes = 0;
    for (auto _ : state) {
        cEscapes = 0;
        const char *pch = stream.data();
        while ((pch = static_cast<const char *>(std::memchr(pch, 0x1b, pchEnd - pch))) != nullptr) {
            ++cEscapes;
            ++pch;
        }
        benchmark::DoNotOptimize(cEscapes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["escapes"] = static_cast<double>(cEscapes);
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
}

void RegisterStreamBenchmarks()
{
    for (size_t i = 0; i < kStreamCount; ++i) {
        const BenchStream &bench = kStreams[i];
        const std::string name = bench.pszName;
        benchmark::RegisterBenchmark(("tamsel/" + name).c_str(), BM_Tamsel, i, false)
            ->Unit(benchmark::kMicrosecond);
        if (bench.rivals == kBothSetups)
            benchmark::RegisterBenchmark(("libtermkey/" + name).c_str(), BM_Libtermkey, i)
                ->Unit(benchmark::kMicrosecond);
        if (bench.rivals != kNoRival)
            benchmark::RegisterBenchmark(("libtermkey_csi_only/" + name).c_str(), BM_LibtermkeyCsiOnly, i)
                ->Unit(benchmark::kMicrosecond);
        if (bench.fMain) {
            benchmark::RegisterBenchmark(("tamsel_facts/" + name).c_str(), BM_Tamsel, i, true)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("tamsel_parser_loop/" + name).c_str(), BM_TamselParserLoop, i)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("memchr_floor/" + name).c_str(), BM_MemchrFloor, i)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// The comparison is only fair if both parsers find the same events in the
// bytes: checked kind by kind before anything is timed, against each setup
// of libtermkey a stream is measured against. On the kitty stream only
// tamsel runs, and nothing of it may be unread.
bool CheckSameEvents(size_t iStream, TermKey *ptkXterm, TermKey *ptkCsiOnly)
{
    const BenchStream &bench = kStreams[iStream];
    const EventCounts ours = CountTamselEvents(Stream(iStream));
    TermKey *const ptk = bench.rivals == kBothSetups      ? ptkXterm
                         : bench.rivals == kCsiDriverOnly ? ptkCsiOnly
                                                          : nullptr;
    EventCounts theirs{};
    EventCounts theirsCsiOnly{};
    if (ptk != nullptr)
        theirs = CountLibtermkeyEvents(ptk, Stream(iStream), kInputBufferBytes);
    if (bench.rivals == kBothSetups)
        theirsCsiOnly = CountLibtermkeyEvents(ptkCsiOnly, Stream(iStream), kInputBufferBytes);
    bool fSame = ours.rgc[kKindOther] == 0;
    std::fprintf(stderr, "%s stream\n%-14s %10s %10s\n", bench.pszName, "events", "tamsel",
                 ptk != nullptr ? "libtermkey" : "");
    for (size_t i = 0; i < kKindCount; ++i) {
        std::fprintf(stderr, "%-14s %10llu", kEventKindNames[i],
                     static_cast<unsigned long long>(ours.rgc[i]));
        if (ptk != nullptr) {
            std::fprintf(stderr, " %10llu", static_cast<unsigned long long>(theirs.rgc[i]));
            fSame = fSame && ours.rgc[i] == theirs.rgc[i];
        }
        if (bench.rivals == kBothSetups)
            fSame = fSame && ours.rgc[i] == theirsCsiOnly.rgc[i];
        std::fprintf(stderr, "\n");
    }
    if (!fSame)
        std::fprintf(stderr, "the parsers do not read the same events from the %s stream\n", bench.pszName);
    return fSame;
}

// With the facts kept the reader must read the same inputs and hand out the
// same records, each with the facts of the bytes it came from, or the two
// rows do not measure the same work: checked on the last batch of a pass.
bool CheckFactsHandedOut(size_t iStream)
{
    static ReaderRecords s_alone;
    static ReaderRecords s_withFacts;
    FeedReaderQueue(Stream(iStream), false, &s_alone);
    FeedReaderQueue(Stream(iStream), true, &s_withFacts);
    bool fSame = s_withFacts.cTaken == kMonitorBatch && s_alone.cTaken == s_withFacts.cTaken &&
                 s_alone.cInputs == s_withFacts.cInputs &&
                 s_alone.queue.cRecords == s_withFacts.queue.cRecords;
    for (size_t i = 0; fSame && i < s_withFacts.cTaken; ++i) {
        const InputRecordFacts &facts = s_withFacts.rgFactsBatch[i];
        fSame = s_alone.rgirBatch[i].EventType == s_withFacts.rgirBatch[i].EventType && facts.fFromBytes &&
                facts.pszVia != nullptr && facts.cbBytes > 0;
    }
    if (!fSame)
        std::fprintf(
            stderr, "with the facts kept the reader hands out other records or no facts from the %s stream\n",
            kStreams[iStream].pszName);
    return fSame;
}

// One pass of one parser over one stream and nothing else, for a count of
// the instructions it takes: valgrind --tool=callgrind
// --toggle-collect='*MeasuredPass*' tamsel_input_parser_bench
// --instructions=PARSER/STREAM, where PARSER is tamsel, tamsel_facts (the
// reader with the facts kept), libtermkey or libtermkey_csi_only and STREAM a
// stream's name. ptk is libtermkey's, or nullptr for tamsel's reader.
[[gnu::noinline]] size_t MeasuredPass(const std::string &stream, TermKey *ptk, bool fKeepFacts,
                                      ReaderRecords *pRecords)
{
    if (ptk != nullptr)
        return RunTermkeyPass(ptk, stream);
    FeedReaderQueue(stream, fKeepFacts, pRecords);
    return pRecords->cInputs;
}

int CountInstructions(const std::string &what)
{
    const size_t iSlash = what.find('/');
    const std::string parser = what.substr(0, iSlash);
    const std::string name = iSlash == std::string::npos ? "" : what.substr(iSlash + 1);
    size_t iStream = 0;
    while (iStream < kStreamCount && name != kStreams[iStream].pszName)
        ++iStream;
    if (iStream == kStreamCount || (parser != "tamsel" && parser != "tamsel_facts" &&
                                    parser != "libtermkey" && parser != "libtermkey_csi_only")) {
        std::fprintf(stderr, "--instructions=PARSER/STREAM: no such parser or stream: %s\n", what.c_str());
        return 2;
    }
    const std::string &stream = Stream(iStream);
    TermKey *ptk = nullptr;
    if (parser == "libtermkey") {
        const char *pszError = nullptr;
        ptk = OpenBenchTermkey(TAMSEL_BENCH_TERMINFO_DIR, &pszError);
        if (ptk == nullptr) {
            std::fprintf(stderr, "%s\n", pszError);
            return 1;
        }
    } else if (parser == "libtermkey_csi_only") {
        ptk = termkey_new_abstract("tamsel-bench-no-terminfo", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
        if (ptk == nullptr) {
            std::fprintf(stderr, "termkey_new_abstract failed\n");
            return 1;
        }
    }
    if (ptk != nullptr)
        termkey_set_buffer_size(ptk, kInputBufferBytes);
    static ReaderRecords s_records;
    const size_t cInputs = MeasuredPass(stream, ptk, parser == "tamsel_facts", &s_records);
    std::printf("{\"parser\": \"%s\", \"stream\": \"%s\", \"bytes\": %zu, \"events\": %zu}\n", parser.c_str(),
                name.c_str(), stream.size(), cInputs);
    if (ptk != nullptr)
        termkey_destroy(ptk);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string kInstructions = "--instructions=";
    if (argc == 2 && std::string(argv[1]).compare(0, kInstructions.size(), kInstructions) == 0)
        return CountInstructions(argv[1] + kInstructions.size());

    const char *pszError = nullptr;
    TermKey *ptkXterm = OpenBenchTermkey(TAMSEL_BENCH_TERMINFO_DIR, &pszError);
    if (ptkXterm == nullptr) {
        std::fprintf(stderr, "%s\n", pszError);
        return 1;
    }
    TermKey *ptkCsiOnly =
        termkey_new_abstract("tamsel-bench-no-terminfo", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (ptkCsiOnly == nullptr) {
        std::fprintf(stderr, "termkey_new_abstract failed\n");
        return 1;
    }
    termkey_set_buffer_size(ptkXterm, kInputBufferBytes);
    termkey_set_buffer_size(ptkCsiOnly, kInputBufferBytes);
    bool fSame = true;
    for (size_t i = 0; i < kStreamCount; ++i) {
        fSame = CheckSameEvents(i, ptkXterm, ptkCsiOnly) && fSame;
        if (kStreams[i].fMain)
            fSame = CheckFactsHandedOut(i) && fSame;
    }
    termkey_destroy(ptkXterm);
    termkey_destroy(ptkCsiOnly);
    if (!fSame)
        return 1;

    RegisterStreamBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
