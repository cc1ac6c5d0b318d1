// The three views of a run, to a file: whole runs of RunMonitorInView over a
// scripted console that hands out a typed session, 101 full reads of 128
// records, with standard output redirected to a regular file as when a
// report is saved. Each view is timed with the facts a Windows console gives
// (its name as each record's origin) and with those a terminal reader gives
// (each record's protocol, its bytes, whether it was made up). The floor writes the
// same bytes a line to a wprintf call, with the run's flush before each read.
// The benchmark's own output goes to standard error: standard output is wide.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <string>
#include <vector>

#include "bench/stderr_benchmarks.h"
#include "bench/typed_session.h"
#include "console/input_facts.h"
#include "tests/support/accepting_console.h"
#include "monitor/monitor_run.h"
#include "tests/support/fake_run.h"
#include "tests/support/profiles.h"

namespace {

INPUT_RECORD rgirSession[kSessionRecords];
InputRecordFacts rgFactsSession[kSessionRecords];
bool fWithFacts = false;
size_t cReadsMade = 0;
// Where each read found standard output's file, while the floor is worked out.
std::vector<off_t> *pReadOffsets = nullptr;

enum View : int64_t { kViewDefault = 0, kViewDetail = 1, kViewJson = 2 };

int RunDefault(const VariantProfile &profile)
{
    return RunMonitorInView(profile, ReportView::kDefault);
}
int RunDetail(const VariantProfile &profile)
{
    return RunMonitorInView(profile, ReportView::kDetail);
}
int RunJson(const VariantProfile &profile)
{
    return RunMonitorInView(profile, ReportView::kJson);
}
int (*const kpfnRuns[])(const VariantProfile &) = {RunDefault, RunDetail, RunJson};

} // namespace

// The scripted console's reads (tests/support/accepting_console takes the
// other calls): the session a read at a time.
BOOL WINAPI FakeReadConsoleInputW(HANDLE, INPUT_RECORD *lpBuffer, DWORD nLength, DWORD *lpNumberOfEventsRead)
{
    if (pReadOffsets != nullptr) {
        // The run has flushed before its read: this is where its output stands.
        std::fflush(stdout);
        pReadOffsets->push_back(lseek(STDOUT_FILENO, 0, SEEK_CUR));
    }
    const size_t iFirst = (cReadsMade % kSessionReads) * kSessionRecordsPerRead;
    cReadsMade++;
    const DWORD cRecords =
        nLength < kSessionRecordsPerRead ? nLength : static_cast<DWORD>(kSessionRecordsPerRead);
    std::memcpy(lpBuffer, rgirSession + iFirst, cRecords * sizeof(INPUT_RECORD));
    *lpNumberOfEventsRead = cRecords;
    return TRUE;
}
// A clock that moves a millisecond and a half a read, so that every run
// writes the same bytes.
double FakeReadConsoleClockMs()
{
    return 1000.0 + 1.5 * static_cast<double>(cReadsMade);
}
void FakeGetInputRecordFacts(HANDLE, DWORD iRecord, InputRecordFacts *pFacts)
{
    if (!fWithFacts || cReadsMade == 0 || iRecord >= kSessionRecordsPerRead) {
        *pFacts = {};
        pFacts->pszVia = "console";
        return;
    }
    *pFacts = rgFactsSession[((cReadsMade - 1) % kSessionReads) * kSessionRecordsPerRead + iRecord];
}

namespace {

// Standard output on a regular file for the whole program, made empty again
// before each run as a new report would be.
int fdReport = -1;

bool OpenReportFile()
{
    char szName[] = "/tmp/tamsel-views-bench-XXXXXX";
    fdReport = mkstemp(szName);
    if (fdReport < 0)
        return false;
    unlink(szName);
    // Before standard output's first write, so the C library buffers it as
    // it does any file.
    dup2(fdReport, STDOUT_FILENO);
    return true;
}

void EmptyReportFile()
{
    std::fflush(stdout);
    if (ftruncate(STDOUT_FILENO, 0) != 0)
        std::abort();
    std::fseek(stdout, 0, SEEK_SET);
}

std::string ReportFileText()
{
    std::fflush(stdout);
    std::string text;
    char buf[65536];
    ssize_t cb;
    for (off_t off = 0; (cb = pread(STDOUT_FILENO, buf, sizeof buf, off)) > 0; off += cb)
        text.append(buf, static_cast<size_t>(cb));
    return text;
}

// One run in the view; false unless it went through all its reads and
// returned 0.
bool RunOnce(View view)
{
    cReadsMade = 0;
    bool fReturned = false;
    const int status = RunUntilExit(kpfnRuns[view], kTamselProfile, &fReturned);
    return fReturned && status == 0 && cReadsMade == kSessionReads;
}

// The floor of one case: the run's output as wide lines, each ending in its
// own terminator, and where each read's flush falls among them.
struct Floor {
    std::vector<wchar_t> text;
    std::vector<size_t> lineStarts;
    std::vector<size_t> flushBefore; // index of the first line after each flush
    size_t cbOutput = 0;
};
Floor rgFloors[3][2];

void WriteFloor(const Floor &floor)
{
    size_t iFlush = 0;
    for (size_t i = 0; i < floor.lineStarts.size(); i++) {
        while (iFlush < floor.flushBefore.size() && floor.flushBefore[iFlush] == i) {
            std::fflush(stdout);
            iFlush++;
        }
        wprintf(L"%ls", floor.text.data() + floor.lineStarts[i]);
    }
    std::fflush(stdout);
}

// The run's output, and the floor made from it; false if the floor does not
// write the same bytes.
bool BuildFloor(View view, bool fFacts, Floor *pFloor)
{
    fWithFacts = fFacts;
    std::vector<off_t> readOffsets;
    EmptyReportFile();
    pReadOffsets = &readOffsets;
    const bool fRan = RunOnce(view);
    pReadOffsets = nullptr;
    const std::string output = ReportFileText();
    if (!fRan || output.empty() || output.back() != '\n')
        return false;
    size_t iRead = 0;
    for (size_t i = 0; i < output.size();) {
        while (iRead < readOffsets.size() && static_cast<size_t>(readOffsets[iRead]) <= i) {
            pFloor->flushBefore.push_back(pFloor->lineStarts.size());
            iRead++;
        }
        const size_t iEnd = output.find('\n', i) + 1;
        pFloor->lineStarts.push_back(pFloor->text.size());
        for (size_t j = i; j < iEnd; j++)
            pFloor->text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(output[j])));
        pFloor->text.push_back(L'\0');
        i = iEnd;
    }
    pFloor->cbOutput = output.size();
    EmptyReportFile();
    WriteFloor(*pFloor);
    return ReportFileText() == output;
}

void SetCounters(benchmark::State &state, const Floor &floor)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSessionRecords));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * floor.cbOutput));
    state.counters["bytes_a_record"] =
        static_cast<double>(floor.cbOutput) / static_cast<double>(kSessionRecords);
}

// The view's run, the records through the run's own dispatch.
void BM_ViewRun(benchmark::State &state)
{
    const View view = static_cast<View>(state.range(0));
    fWithFacts = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyReportFile();
        state.ResumeTiming();
        if (!RunOnce(view)) {
            state.SkipWithError("the run did not go through all its reads");
            return;
        }
    }
    SetCounters(state, rgFloors[view][fWithFacts]);
}

// The same bytes, a line to a call.
void BM_ViewFloor(benchmark::State &state)
{
    const Floor &floor = rgFloors[state.range(0)][state.range(1)];
    for (auto _ : state) {
        state.PauseTiming();
        EmptyReportFile();
        state.ResumeTiming();
        WriteFloor(floor);
    }
    SetCounters(state, floor);
}

// One run or one floor pass of one case and nothing else, for a count of the
// instructions it takes: valgrind --tool=callgrind --toggle-collect='*Measured*'
// tamsel_views_bench --instructions=WHAT/VIEW/FACTS, where WHAT is run or
// floor, VIEW default, detail or json, and FACTS 0 or 1.
[[gnu::noinline]] bool MeasuredRun(View view)
{
    return RunOnce(view);
}

[[gnu::noinline]] void MeasuredFloor(const Floor &floor)
{
    WriteFloor(floor);
}

const char *const kViewNames[] = {"default", "detail", "json"};

int CountInstructions(const std::string &what, int fdOut)
{
    const size_t iSlash = what.find('/');
    const size_t iSlash2 = what.rfind('/');
    const std::string kind = what.substr(0, iSlash);
    const std::string viewName =
        iSlash == std::string::npos ? "" : what.substr(iSlash + 1, iSlash2 - iSlash - 1);
    const std::string facts = iSlash2 == iSlash ? "" : what.substr(iSlash2 + 1);
    int iView = 0;
    while (iView < 3 && viewName != kViewNames[iView])
        iView++;
    if (iView == 3 || (kind != "run" && kind != "floor") || (facts != "0" && facts != "1")) {
        std::fprintf(stderr, "--instructions=WHAT/VIEW/FACTS: no such case: %s\n", what.c_str());
        return 2;
    }
    const View view = static_cast<View>(iView);
    const bool fFacts = facts == "1";
    Floor &floor = rgFloors[view][fFacts];
    if (!BuildFloor(view, fFacts, &floor)) {
        std::fprintf(stderr, "the run failed, or the floor does not write what it wrote\n");
        return 1;
    }
    EmptyReportFile();
    fWithFacts = fFacts;
    if (kind == "run") {
        if (!MeasuredRun(view))
            return 1;
    } else {
        MeasuredFloor(floor);
    }
    dprintf(fdOut, "{\"what\": \"%s\", \"view\": \"%s\", \"facts\": %d, \"records\": %zu, \"bytes\": %zu}\n",
            kind.c_str(), viewName.c_str(), fFacts ? 1 : 0, kSessionRecords, floor.cbOutput);
    return 0;
}

// The default view writes no facts: one case of it is enough.
void ViewCases(benchmark::internal::Benchmark *pBenchmark)
{
    pBenchmark->ArgNames({"view", "facts"});
    pBenchmark->Args({kViewDefault, 0});
    for (int64_t view : {kViewDetail, kViewJson})
        for (int64_t facts : {0, 1})
            pBenchmark->Args({view, facts});
}

} // namespace

BENCHMARK(BM_ViewRun)->Apply(ViewCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFloor)->Apply(ViewCases)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BuildTypedSession(rgirSession, rgFactsSession);
    // The program's own standard output, for what it says in place of the
    // report.
    const int fdOut = dup(STDOUT_FILENO);
    if (fdOut < 0 || !OpenReportFile()) {
        std::cerr << "cannot make the report file\n";
        return 1;
    }
    const std::string kInstructions = "--instructions=";
    if (argc == 2 && std::string(argv[1]).compare(0, kInstructions.size(), kInstructions) == 0)
        return CountInstructions(argv[1] + kInstructions.size(), fdOut);

    for (View view : {kViewDefault, kViewDetail, kViewJson}) {
        for (bool fFacts : {false, true}) {
            if (!BuildFloor(view, fFacts, &rgFloors[view][fFacts])) {
                std::cerr << "view " << view << ", facts " << fFacts
                          << ": the run failed, or the floor does not write what it wrote\n";
                return 1;
            }
            std::cerr << "view " << view << ", facts " << fFacts << ": " << kSessionRecords << " records, "
                      << rgFloors[view][fFacts].lineStarts.size() << " lines, "
                      << rgFloors[view][fFacts].cbOutput << " bytes\n";
        }
    }

    const bool fRan = RunBenchmarksOnStandardError(&argc, argv);
    close(fdReport);
    return fRan ? 0 : 1;
}
