// Our input parser against libtermkey on one byte stream, in bytes per second.
#include <benchmark/benchmark.h>
#include <termkey.h>

#include <cstdint>
#include <string>

#include "bench/bench_stream.h"
#include "console/input_parser.h"

namespace {

constexpr size_t kStreamBytes = 400 * 1024;
// What the console reader holds at once, and what libtermkey is given.
constexpr size_t kReaderBufferBytes = 4096;

const std::string &Stream()
{
    static const std::string stream = BuildTerminalStream(kStreamBytes);
    return stream;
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cb));
    state.counters["inputs"] = static_cast<double>(cInputs);
}

// pszTerm picks libtermkey's key tables. With "xterm" its terminfo driver
// takes the "ESC [ <" of an SGR mouse report for the old three-byte form
// (the terminfo kmous string), so the report's digits come out as keys; a
// name with no terminfo entry leaves only its CSI driver, which reads the
// stream as we do.
void RunLibtermkey(benchmark::State &state, const char *pszTerm)
{
    const std::string &stream = Stream();
    const char *pch = stream.data();
    const size_t cb = stream.size();
    TermKey *ptk = termkey_new_abstract(pszTerm, TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS);
    if (ptk == nullptr) {
        state.SkipWithError("termkey_new_abstract failed");
        return;
    }
    termkey_set_buffer_size(ptk, kReaderBufferBytes);
    size_t cInputs = 0;
    for (auto _ : state) {
        size_t iByte = 0;
        cInputs = 0;
        TermKeyKey key;
        while (iByte < cb) {
            // Push what fits, as the console reader would read it.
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
        benchmark::ClobberMemory();
    }
    termkey_destroy(ptk);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cb));
    state.counters["inputs"] = static_cast<double>(cInputs);
}

void BM_Libtermkey(benchmark::State &state)
{
    RunLibtermkey(state, "xterm");
}
void BM_LibtermkeyCsiOnly(benchmark::State &state)
{
    RunLibtermkey(state, "tamsel-bench-no-terminfo");
}

} // namespace

BENCHMARK(BM_TamselInputParser)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libtermkey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibtermkeyCsiOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
