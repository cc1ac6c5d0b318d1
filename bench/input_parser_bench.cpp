// Our input parser against libtermkey on one byte stream, and the floor: a
// scan of the same bytes for ESC. Each parser's benchmark also reports what
// it read, kind by kind, so the figures can be checked to measure the same
// events.
#include <benchmark/benchmark.h>
#include <termkey.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_stream.h"
#include "bench/event_kinds.h"
#include "console/parser/input_parser.h"

namespace {

constexpr size_t kStreamBytes = 400 * 1024;
// What the console reader holds at once, and what libtermkey is given.

const std::string &Stream()
{
    static const std::string stream = BuildTerminalStream(kStreamBytes);
    return stream;
}

void SetCounters(benchmark::State &state, const EventCounts &counts, size_t cEventsPerPass)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().size()));
    state.counters["events"] = benchmark::Counter(static_cast<double>(cEventsPerPass),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    for (size_t i = 0; i < kKindCount; ++i)
        state.counters[std::string("n_") + kEventKindNames[i]] = static_cast<double>(counts.rgc[i]);
    state.counters["stream_bytes"] = static_cast<double>(Stream().size());
}

void BM_TamselInputParser(benchmark::State &state)
{
    const std::string &stream = Stream();
    const uint8_t *pb = reinterpret_cast<const uint8_t *>(stream.data());
    const size_t cb = stream.size();
    size_t cInputs = 0;
    for (auto _ : state) {
        InputParserState parser;
        InitInputParser(&parser);
        INPUT_RECORD rgir[kMaxRecordsPerInput];
        size_t iByte = 0;
        cInputs = 0;
        while (iByte < cb) {
            ParseResult result = ParseInputBytes(&parser, pb + iByte, cb - iByte, false, 0, rgir);
            if (result.status == ParseStatus::kNeedMore) {
                result = ParseInputBytes(&parser, pb + iByte, cb - iByte, true, 0, rgir);
            }
            benchmark::DoNotOptimize(rgir[0]);
            iByte += result.cbConsumed;
            ++cInputs;
        }
        benchmark::ClobberMemory();
    }
    SetCounters(state, CountTamselEvents(stream), cInputs);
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

void RunLibtermkey(benchmark::State &state, TermKey *ptk)
{
    const std::string &stream = Stream();
    termkey_set_buffer_size(ptk, kInputBufferBytes);
    size_t cInputs = 0;
    for (auto _ : state) {
        cInputs = RunTermkeyPass(ptk, stream);
        benchmark::ClobberMemory();
    }
    SetCounters(state, CountLibtermkeyEvents(ptk, stream, kInputBufferBytes), cInputs);
    termkey_destroy(ptk);
}

// libtermkey as it reads an xterm: its terminfo keys first, then its CSI
// driver, which takes the SGR mouse reports.
void BM_Libtermkey(benchmark::State &state)
{
    const char *pszError = nullptr;
    TermKey *ptk = OpenBenchTermkey(TAMSEL_BENCH_TERMINFO_DIR, &pszError);
    if (ptk == nullptr) {
        state.SkipWithError(pszError);
        return;
    }
    RunLibtermkey(state, ptk);
}

// libtermkey with no terminfo entry: its CSI driver alone.
void BM_LibtermkeyCsiOnly(benchmark::State &state)
{
    TermKey *ptk =
        termkey_new_abstract("tamsel-bench-no-terminfo", TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (ptk == nullptr) {
        state.SkipWithError("termkey_new_abstract failed");
        return;
    }
    RunLibtermkey(state, ptk);
}

// No parser can read the bytes faster than it can find the ESC bytes in them.
void BM_MemchrFloor(benchmark::State &state)
{
    const std::string &stream = Stream();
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
}

} // namespace

BENCHMARK(BM_TamselInputParser)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libtermkey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibtermkeyCsiOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMicrosecond);

// The comparison is only fair if both parsers find the same events in the
// bytes: checked kind by kind before anything is timed.
int main(int argc, char **argv)
{
    const char *pszError = nullptr;
    TermKey *ptk = OpenBenchTermkey(TAMSEL_BENCH_TERMINFO_DIR, &pszError);
    if (ptk == nullptr) {
        std::fprintf(stderr, "%s\n", pszError);
        return 1;
    }
    termkey_set_buffer_size(ptk, kInputBufferBytes);
    const EventCounts ours = CountTamselEvents(Stream());
    const EventCounts theirs = CountLibtermkeyEvents(ptk, Stream(), kInputBufferBytes);
    termkey_destroy(ptk);
    bool fSame = true;
    std::fprintf(stderr, "%-14s %10s %10s\n", "events", "tamsel", "libtermkey");
    for (size_t i = 0; i < kKindCount; ++i) {
        std::fprintf(stderr, "%-14s %10llu %10llu\n", kEventKindNames[i],
                     static_cast<unsigned long long>(ours.rgc[i]),
                     static_cast<unsigned long long>(theirs.rgc[i]));
        fSame = fSame && ours.rgc[i] == theirs.rgc[i];
    }
    if (!fSame || ours.rgc[kKindOther] != 0) {
        std::fprintf(stderr, "the parsers do not read the same events from the stream\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
