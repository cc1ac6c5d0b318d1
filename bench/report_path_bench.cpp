// The report path: a full batch of mixed records through DispatchInputRecord,
// against the bare wprintf calls that write the same texts in the same order,
// in turn in the same run, with standard output on /dev/null and on a pipe
// that a thread drains. The
// benchmark's own output goes to standard error: standard output is wide.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>
#include <thread>

#include "bench/stderr_benchmarks.h"
#include "bench/report_batch.h"
#include "monitor/event_reports.h"
#include "tests/support/profiles.h"
#include "tests/support/report_pieces.h"

namespace {

INPUT_RECORD rgirBatch[kReportBatchRecords];
ReportPiece rgPieces[kReportBatchRecords * kMaxPiecesPerRecord];
size_t cPieces = 0;
size_t cbBatchText = 0;

enum Sink : int64_t { kDevNull = 0, kPipe = 1 };

// Points descriptor 1 at the sink for one benchmark run, and back.
struct StdoutSink {
    int fdSaved = -1;
    int fdDrain = -1;
    std::thread drain;
};

void DrainPipe(int fd)
{
    char buf[65536];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
}

bool OpenSink(Sink sink, StdoutSink *pSink)
{
    std::fflush(stdout);
    pSink->fdSaved = dup(STDOUT_FILENO);
    if (sink == kDevNull) {
        const int fd = open("/dev/null", O_WRONLY);
        if (fd < 0)
            return false;
        dup2(fd, STDOUT_FILENO);
        close(fd);
        return true;
    }
    int rgfd[2];
    if (pipe(rgfd) != 0)
        return false;
    dup2(rgfd[1], STDOUT_FILENO);
    close(rgfd[1]);
    pSink->drain = std::thread(DrainPipe, rgfd[0]);
    return true;
}

void CloseSink(StdoutSink *pSink)
{
    std::fflush(stdout);
    dup2(pSink->fdSaved, STDOUT_FILENO);
    close(pSink->fdSaved);
    if (pSink->drain.joinable())
        pSink->drain.join();
}

// The monitor's pass: each record to the dispatch, then the flush it makes
// before its next read.
void ReportBatch()
{
    for (size_t i = 0; i < kReportBatchRecords; ++i)
        DispatchInputRecord(rgirBatch[i], kTamselProfile);
    std::fflush(stdout);
}

// The floor: the same texts, each a bare call, and the same flush.
void WriteBatchTexts()
{
    for (size_t i = 0; i < cPieces; ++i) {
        const ReportPiece &piece = rgPieces[i];
        if (piece.fSize)
            wprintf(piece.pszFormat, piece.x, piece.y);
        else
            wprintf(piece.pszFormat);
    }
    std::fflush(stdout);
}

// Both writers in one run, batch by batch in turn (the order swapped every
// other batch), so the one sink, the one draining thread and whatever else
// the machine is doing weigh on both alike: on a pipe, runs apart differ by
// more than the difference looked for.
void BM_ReportPath(benchmark::State &state)
{
    StdoutSink sink;
    if (!OpenSink(static_cast<Sink>(state.range(0)), &sink)) {
        state.SkipWithError("cannot open the output sink");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration dDispatch{}, dBare{};
    bool fDispatchFirst = true;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (fDispatchFirst)
            ReportBatch();
        else
            WriteBatchTexts();
        const Clock::time_point t1 = Clock::now();
        if (fDispatchFirst)
            WriteBatchTexts();
        else
            ReportBatch();
        const Clock::time_point t2 = Clock::now();
        dDispatch += fDispatchFirst ? t1 - t0 : t2 - t1;
        dBare += fDispatchFirst ? t2 - t1 : t1 - t0;
        fDispatchFirst = !fDispatchFirst;
    }
    CloseSink(&sink);
    const double cBatches = static_cast<double>(state.iterations());
    const double usDispatch = std::chrono::duration<double, std::micro>(dDispatch).count() / cBatches;
    const double usBare = std::chrono::duration<double, std::micro>(dBare).count() / cBatches;
    state.counters["dispatch_us"] = usDispatch;
    state.counters["bare_us"] = usBare;
    state.counters["overhead_pct"] = (usDispatch / usBare - 1) * 100;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * kReportBatchRecords));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * cbBatchText));
}

// What one writer puts on standard output, through a file.
std::string CaptureOutput(void (*Write)())
{
    char szName[] = "/tmp/tamsel-report-bench-XXXXXX";
    const int fd = mkstemp(szName);
    if (fd < 0)
        return "";
    unlink(szName);
    std::fflush(stdout);
    const int fdSaved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    Write();
    dup2(fdSaved, STDOUT_FILENO);
    close(fdSaved);
    std::string text;
    char buf[4096];
    ssize_t cb;
    for (off_t off = 0; (cb = pread(fd, buf, sizeof buf, off)) > 0; off += cb)
        text.append(buf, static_cast<size_t>(cb));
    close(fd);
    return text;
}

} // namespace

BENCHMARK(BM_ReportPath)->Arg(kDevNull)->Arg(kPipe)->ArgName("pipe")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    BuildReportBatch(rgirBatch);
    for (size_t i = 0; i < kReportBatchRecords; ++i)
        cPieces += ReportPiecesOf(rgirBatch[i], rgPieces + cPieces);
    // The floor is only a floor if it writes exactly what the reports write.
    const std::string reports = CaptureOutput(ReportBatch);
    const std::string texts = CaptureOutput(WriteBatchTexts);
    if (reports.empty() || reports != texts) {
        std::cerr << "the bare calls do not write what the reports write\n";
        return 1;
    }
    cbBatchText = reports.size();
    std::cerr << "one batch: " << kReportBatchRecords << " records, " << cPieces << " wprintf calls, "
              << cbBatchText << " bytes\n";

    return RunBenchmarksOnStandardError(&argc, argv) ? 0 : 1;
}
