// A whole run of the monitor makes no heap allocation: the allocator is
// replaced by counters, the console is a script that allocates nothing
// itself, and standard output has written once before, so the C library's
// own buffers exist already when the count starts.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "console/input_facts.h"
#include "monitor/monitor_run.h"
#include "tests/support/accepting_console.h"
#include "tests/support/fake_run.h"
#include "tests/support/profiles.h"
#include "tests/support/record_builders.h"

extern "C" {
void *__libc_malloc(size_t cb);
void *__libc_calloc(size_t c, size_t cb);
void *__libc_realloc(void *pv, size_t cb);
void __libc_free(void *pv);
void *__libc_memalign(size_t cbAlign, size_t cb);
}

namespace {

struct AllocationCounts {
    long cMalloc, cCalloc, cRealloc, cFree, cAligned, cNew, cDelete;
};

bool fCounting = false;
AllocationCounts counts;

void *CountedMalloc(size_t cb, long *pc)
{
    if (fCounting)
        ++*pc;
    return __libc_malloc(cb);
}

void CountedFree(void *pv, long *pc)
{
    if (fCounting && pv != nullptr)
        ++*pc;
    __libc_free(pv);
}

} // namespace

extern "C" void *malloc(size_t cb)
{
    return CountedMalloc(cb, &counts.cMalloc);
}
extern "C" void *calloc(size_t c, size_t cb)
{
    if (fCounting)
        ++counts.cCalloc;
    return __libc_calloc(c, cb);
}
extern "C" void *realloc(void *pv, size_t cb)
{
    if (fCounting)
        ++counts.cRealloc;
    return __libc_realloc(pv, cb);
}
extern "C" void free(void *pv)
{
    CountedFree(pv, &counts.cFree);
}
extern "C" int posix_memalign(void **ppv, size_t cbAlign, size_t cb)
{
    if (fCounting)
        ++counts.cAligned;
    *ppv = __libc_memalign(cbAlign, cb);
    return *ppv == nullptr ? ENOMEM : 0;
}
extern "C" void *aligned_alloc(size_t cbAlign, size_t cb)
{
    if (fCounting)
        ++counts.cAligned;
    return __libc_memalign(cbAlign, cb);
}
void *operator new(size_t cb)
{
    void *pv = CountedMalloc(cb == 0 ? 1 : cb, &counts.cNew);
    if (pv == nullptr)
        std::abort();
    return pv;
}
void *operator new[](size_t cb)
{
    return operator new(cb);
}
void operator delete(void *pv) noexcept
{
    CountedFree(pv, &counts.cDelete);
}
void operator delete[](void *pv) noexcept
{
    CountedFree(pv, &counts.cDelete);
}
void operator delete(void *pv, size_t) noexcept
{
    CountedFree(pv, &counts.cDelete);
}
void operator delete[](void *pv, size_t) noexcept
{
    CountedFree(pv, &counts.cDelete);
}

namespace {

// Every kind of record each profile reports or passes over, repeated to a
// full batch.
constexpr size_t kBatch = 128;
INPUT_RECORD rgirBatch[kBatch];
DWORD iUnknownRecord = kBatch; // a record of no accepted type at this index, if below kBatch
int cReads = 0;

void FillBatch()
{
    const INPUT_RECORD rgirKinds[] = {
        KeyRecord(TRUE),       KeyRecord(FALSE),         MouseRecord(1, 0),         MouseRecord(0, 0),
        MouseRecord(4, 0),     MouseRecord(2, 0),        MouseRecord(1, 2),         MouseRecord(0, 1),
        MouseRecord(0, 4),     MouseRecord(0, 8),        MouseRecord(0, 3),         ResizeRecord(80, 25),
        ResizeRecord(-1, 300), RecordOfType(MENU_EVENT), RecordOfType(FOCUS_EVENT), KeyRecord(TRUE),
    };
    for (size_t i = 0; i < kBatch; ++i)
        rgirBatch[i] = rgirKinds[i % (sizeof(rgirKinds) / sizeof(rgirKinds[0]))];
    if (iUnknownRecord < kBatch)
        rgirBatch[iUnknownRecord] = RecordOfType(0x0020);
}

} // namespace

// The console's reads (tests/support/accepting_console takes the other
// calls): the same full batch at every read.
BOOL WINAPI FakeReadConsoleInputW(HANDLE, INPUT_RECORD *lpBuffer, DWORD nLength, DWORD *lpNumberOfEventsRead)
{
    ++cReads;
    const DWORD cRecords = nLength < kBatch ? nLength : static_cast<DWORD>(kBatch);
    std::memcpy(lpBuffer, rgirBatch, cRecords * sizeof(INPUT_RECORD));
    *lpNumberOfEventsRead = cRecords;
    return TRUE;
}
double FakeReadConsoleClockMs()
{
    return 2.0 * cReads;
}
// Facts with bytes, so the views write every field they have.
void FakeGetInputRecordFacts(HANDLE, DWORD iRecord, InputRecordFacts *pFacts)
{
    *pFacts = {"csi", true, iRecord % 2 == 1, false, 3, {0x1b, 0x5b, 0x41}};
}

namespace {

struct AllocationCase {
    const char *pszName;
    DWORD iUnknownRecord;
    bool fReturns;
    int cReadsMade;
    size_t cResizeReports; // two resize records in every sixteen, reported by both profiles
    const char *pszLastLine;
};

const AllocationCase kCases[] = {
    {"every pass, full batches", kBatch, true, 101, 101 * 16, "Key event: key pressed\n"},
    {"an unknown record ends the run", 40, false, 1, 4, "Unknown event type\n"},
};

struct RunOutcome {
    AllocationCounts counts;
    bool fReturned;
    int status;
    std::string output;
};

RunOutcome RunCounted(const VariantProfile &profile, int (*pfnRun)(const VariantProfile &) = RunMonitor)
{
    FILE *pfOut = std::tmpfile();
    if (pfOut == nullptr)
        std::abort();
    FILE *pfSaved = stdout;
    stdout = pfOut;
    // The stream's first write allocates its buffers; that is the C
    // library's doing, once per stream, and comes before the count.
    wprintf(L"warm\n");
    std::fflush(stdout);

    cReads = 0;
    counts = AllocationCounts{};
    fCounting = true;
    RunOutcome outcome{};
    outcome.status = RunUntilExit(pfnRun, profile, &outcome.fReturned);
    fCounting = false;
    outcome.counts = counts;

    std::fflush(stdout);
    stdout = pfSaved;
    std::rewind(pfOut);
    char buf[4096];
    size_t cb;
    while ((cb = std::fread(buf, 1, sizeof buf, pfOut)) > 0)
        outcome.output.append(buf, cb);
    std::fclose(pfOut);
    return outcome;
}

class RunAllocationTest : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(RunAllocationTest, MakesNoHeapAllocation)
{
    const AllocationCase &c = GetParam();
#ifdef TAMSEL_REPORT_MOUSE
    const VariantProfile &profile = kTamselProfile;
#else
    const VariantProfile &profile = kNoMouseProfile;
#endif
    iUnknownRecord = c.iUnknownRecord;
    FillBatch();
    const RunOutcome outcome = RunCounted(profile);

    EXPECT_EQ(outcome.counts.cMalloc, 0);
    EXPECT_EQ(outcome.counts.cCalloc, 0);
    EXPECT_EQ(outcome.counts.cRealloc, 0);
    EXPECT_EQ(outcome.counts.cFree, 0);
    EXPECT_EQ(outcome.counts.cAligned, 0);
    EXPECT_EQ(outcome.counts.cNew, 0);
    EXPECT_EQ(outcome.counts.cDelete, 0);

    // The run did its whole work while counted.
    EXPECT_EQ(outcome.fReturned, c.fReturns);
    EXPECT_EQ(outcome.status, c.fReturns ? 0 : 1);
    EXPECT_EQ(cReads, c.cReadsMade);
    const std::string last = c.pszLastLine;
    ASSERT_GE(outcome.output.size(), last.size());
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - last.size()), last);
    EXPECT_EQ(outcome.output.rfind("warm\nOld Mode 0x000001f7\n", 0), 0u);
    size_t cResizes = 0;
    for (size_t i = 0; (i = outcome.output.find("Resize event\n", i)) != std::string::npos; ++i)
        ++cResizes;
    EXPECT_EQ(cResizes, c.cResizeReports);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunAllocationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AllocationCase> &info) {
                             std::string name;
                             for (const char *pch = info.param.pszName; *pch; ++pch)
                                 name += std::isalnum(static_cast<unsigned char>(*pch)) ? *pch : '_';
                             return name;
                         });

// The detail and JSON views write more, through the same stream and into
// buffers of their own on the stack.
TEST(RunAllocation, TheOtherViewsMakeNoHeapAllocation)
{
#ifdef TAMSEL_REPORT_MOUSE
    const VariantProfile &profile = kTamselProfile;
#else
    const VariantProfile &profile = kNoMouseProfile;
#endif
    struct {
        const char *pszName;
        int (*pfnRun)(const VariantProfile &);
        const char *pszLastLineStart;
    } const kViews[] = {
        {"detail", [](const VariantProfile &p) { return RunMonitorInView(p, ReportView::kDetail); },
         "Records: key "},
        {"json", [](const VariantProfile &p) { return RunMonitorInView(p, ReportView::kJson); },
         "{\"type\":\"end\""},
    };
    iUnknownRecord = kBatch;
    FillBatch();
    for (const auto &view : kViews) {
        const RunOutcome outcome = RunCounted(profile, view.pfnRun);
        const AllocationCounts &c = outcome.counts;
        EXPECT_EQ(c.cMalloc + c.cCalloc + c.cRealloc + c.cFree + c.cAligned + c.cNew + c.cDelete, 0)
            << view.pszName << ": malloc " << c.cMalloc << ", calloc " << c.cCalloc << ", realloc "
            << c.cRealloc << ", free " << c.cFree << ", aligned " << c.cAligned << ", new " << c.cNew;
        EXPECT_TRUE(outcome.fReturned) << view.pszName;
        EXPECT_EQ(cReads, 101) << view.pszName;
        const size_t iLast = outcome.output.rfind('\n', outcome.output.size() - 2) + 1;
        EXPECT_EQ(outcome.output.compare(iLast, std::strlen(view.pszLastLineStart), view.pszLastLineStart), 0)
            << view.pszName << ": " << outcome.output.substr(iLast);
    }
}

void *volatile pvEscape = nullptr;

// The counters see what they are meant to see: a test that passes because
// nothing is counted proves nothing.
TEST(RunAllocationCounters, CountAllocationsMadeWhileCounting)
{
    counts = AllocationCounts{};
    fCounting = true;
    // Through a volatile, so the compiler cannot leave out a pair it sees
    // is unused.
    pvEscape = std::malloc(16);
    std::free(pvEscape);
    pvEscape = new char[8];
    delete[] static_cast<char *>(pvEscape);
    fCounting = false;
    EXPECT_EQ(counts.cMalloc, 1);
    EXPECT_EQ(counts.cNew, 1);
    EXPECT_EQ(counts.cDelete, 1);
    EXPECT_EQ(counts.cFree, 1);
}

} // namespace
