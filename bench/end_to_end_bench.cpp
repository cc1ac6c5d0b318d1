// End to end through the real program on a pseudo-terminal: the time from a
// key's bytes written to the master to the key's report read back from it,
// and from a full batch's bytes (64 keys, 128 records) to its last line. The
// program ends after 101 reads, so it is started again as often as needed;
// the peak resident memory of each run comes from its rusage.
// With an allocation counter to preload and a baseline program, one more
// single-key run of each counts its allocations.
//   tamsel_end_to_end_bench TAMSEL RUNS [PRELOAD BASELINE]
// prints one JSON object on standard output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kReadsPerRun = 101;
constexpr int kKeysPerBatch = 64; // a down and an up record each: one full batch
constexpr int kTimeoutMs = 10000;
const char kReleasedLine[] = "Key event: key released\r\n";

uint64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

[[noreturn]] void Die(const char *pszWhat)
{
    std::fprintf(stderr, "end_to_end_bench: %s\n", pszWhat);
    std::exit(1);
}

struct Child {
    pid_t pid;
    int fdMaster;
    std::string pending; // bytes read from the master and not yet looked at
};

Child StartOnPty(const char *pszProgram, const char *pszPreload = nullptr, const char *pszCounts = nullptr)
{
    const int fdMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (fdMaster < 0 || grantpt(fdMaster) != 0 || unlockpt(fdMaster) != 0)
        Die("cannot open a pseudo-terminal");
    const char *pszSlave = ptsname(fdMaster);
    winsize ws = {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(fdMaster, TIOCSWINSZ, &ws);
    const pid_t pid = fork();
    if (pid < 0)
        Die("fork failed");
    if (pid == 0) {
        setsid();
        const int fdSlave = open(pszSlave, O_RDWR);
        if (fdSlave < 0)
            _exit(127);
        ioctl(fdSlave, TIOCSCTTY, 0);
        dup2(fdSlave, 0);
        dup2(fdSlave, 1);
        dup2(fdSlave, 2);
        if (fdSlave > 2)
            close(fdSlave);
        close(fdMaster);
        if (pszPreload != nullptr) {
            setenv("LD_PRELOAD", pszPreload, 1);
            setenv("TAMSEL_ALLOC_COUNTS", pszCounts, 1);
        }
        execl(pszProgram, pszProgram, static_cast<char *>(nullptr));
        _exit(127);
    }
    return {pid, fdMaster, ""};
}

// Reads from the master until the pending bytes hold cNeeded copies of the
// text; takes them, and everything before the last, out of the pending bytes.
void ReadUntil(Child *pChild, const char *pszText, int cNeeded)
{
    const size_t cch = std::strlen(pszText);
    int cFound = 0;
    size_t iSearch = 0;
    for (;;) {
        size_t iHit;
        while (cFound < cNeeded && (iHit = pChild->pending.find(pszText, iSearch)) != std::string::npos) {
            ++cFound;
            iSearch = iHit + cch;
        }
        if (cFound == cNeeded) {
            pChild->pending.erase(0, iSearch);
            return;
        }
        pollfd pfd = {pChild->fdMaster, POLLIN, 0};
        if (poll(&pfd, 1, kTimeoutMs) <= 0)
            Die("no report within the time-out");
        char buf[8192];
        const ssize_t cb = read(pChild->fdMaster, buf, sizeof buf);
        if (cb <= 0)
            Die("the program ended early");
        pChild->pending.append(buf, static_cast<size_t>(cb));
    }
}

// Waits until the program has turned the terminal raw and mouse reports on:
// keys sent before that would be read as a line.
void WaitUntilMonitoring(Child *pChild)
{
    ReadUntil(pChild, "\x1b[?1006h", 1);
    for (int i = 0; i < kTimeoutMs; ++i) {
        termios tio;
        if (tcgetattr(pChild->fdMaster, &tio) == 0 && (tio.c_lflag & ICANON) == 0)
            return;
        usleep(1000);
    }
    Die("the terminal never went raw");
}

long EndRun(Child *pChild)
{
    int status = 0;
    rusage ru = {};
    // Read what is left, so the program never blocks on a full terminal.
    for (;;) {
        char buf[8192];
        pollfd pfd = {pChild->fdMaster, POLLIN, 0};
        if (poll(&pfd, 1, kTimeoutMs) <= 0 || read(pChild->fdMaster, buf, sizeof buf) <= 0)
            break;
    }
    if (wait4(pChild->pid, &status, 0, &ru) != pChild->pid)
        Die("wait4 failed");
    close(pChild->fdMaster);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("the program did not end with status 0");
    return ru.ru_maxrss;
}

void Write(Child *pChild, const char *pch, size_t cch)
{
    if (write(pChild->fdMaster, pch, cch) != static_cast<ssize_t>(cch))
        Die("write to the master failed");
}

struct Figures {
    double usMedian, usP99, usMin, usMax;
};

Figures Summarise(std::vector<uint64_t> rgns)
{
    std::sort(rgns.begin(), rgns.end());
    auto At = [&](double q) {
        return rgns[static_cast<size_t>(q * static_cast<double>(rgns.size() - 1))] / 1e3;
    };
    return {At(0.5), At(0.99), rgns.front() / 1e3, rgns.back() / 1e3};
}

void PrintFigures(const char *pszName, const Figures &f, size_t cSamples, bool fLast)
{
    std::printf("  \"%s\": {\"samples\": %zu, \"median_us\": %.1f, \"p99_us\": %.1f, \"min_us\": %.1f, "
                "\"max_us\": %.1f}%s\n",
                pszName, cSamples, f.usMedian, f.usP99, f.usMin, f.usMax, fLast ? "" : ",");
}

// One run of single keys; its peak resident memory.
long RunSingleKeys(Child *pChild, std::vector<uint64_t> *prgns)
{
    WaitUntilMonitoring(pChild);
    for (int iKey = 0; iKey < kReadsPerRun; ++iKey) {
        const char ch = static_cast<char>('a' + iKey % 26);
        const uint64_t nsStart = NowNs();
        Write(pChild, &ch, 1);
        ReadUntil(pChild, kReleasedLine, 1);
        if (prgns != nullptr)
            prgns->push_back(NowNs() - nsStart);
    }
    return EndRun(pChild);
}

// "malloc calloc realloc free" of one single-key run of the program, and
// the run's peak resident memory.
std::string CountAllocations(const char *pszProgram, const char *pszPreload, long *pkbMaxRss)
{
    char szCounts[] = "/tmp/tamsel-alloc-counts-XXXXXX";
    const int fd = mkstemp(szCounts);
    if (fd < 0)
        Die("mkstemp failed");
    close(fd);
    Child child = StartOnPty(pszProgram, pszPreload, szCounts);
    *pkbMaxRss = RunSingleKeys(&child, nullptr);
    char sz[128] = {};
    FILE *pf = std::fopen(szCounts, "r");
    if (pf == nullptr || std::fgets(sz, sizeof sz, pf) == nullptr)
        Die("no allocation counts were written");
    std::fclose(pf);
    unlink(szCounts);
    std::string counts = sz;
    while (!counts.empty() && counts.back() == '\n')
        counts.pop_back();
    return counts;
}

// malloc, calloc and realloc calls in a "malloc calloc realloc free" line.
long AllocatorCalls(const std::string &counts)
{
    long cMalloc = 0, cCalloc = 0, cRealloc = 0, cFree = 0;
    std::sscanf(counts.c_str(), "%ld %ld %ld %ld", &cMalloc, &cCalloc, &cRealloc, &cFree);
    return cMalloc + cCalloc + cRealloc;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        Die("usage: tamsel_end_to_end_bench TAMSEL [RUNS]");
    const int cRuns = argc > 2 ? std::atoi(argv[2]) : 10;
    signal(SIGPIPE, SIG_IGN);
    std::vector<uint64_t> rgnsKey, rgnsBatch;
    long kbMaxRss = 0;

    // Single keys: every read of a run is one key, its down and up records.
    for (int iRun = 0; iRun < cRuns; ++iRun) {
        Child child = StartOnPty(argv[1]);
        kbMaxRss = std::max(kbMaxRss, RunSingleKeys(&child, &rgnsKey));
    }

    // Full batches: 64 keys in one write, 128 lines back; the last read of a
    // run takes a batch too.
    char rgch[kKeysPerBatch];
    for (int i = 0; i < kKeysPerBatch; ++i)
        rgch[i] = static_cast<char>('a' + i % 26);
    for (int iRun = 0; iRun < cRuns; ++iRun) {
        Child child = StartOnPty(argv[1]);
        WaitUntilMonitoring(&child);
        for (int iBatch = 0; iBatch < kReadsPerRun; ++iBatch) {
            const uint64_t nsStart = NowNs();
            Write(&child, rgch, sizeof rgch);
            ReadUntil(&child, kReleasedLine, kKeysPerBatch);
            rgnsBatch.push_back(NowNs() - nsStart);
        }
        kbMaxRss = std::max(kbMaxRss, EndRun(&child));
    }

    std::printf("{\n");
    PrintFigures("key_to_line", Summarise(rgnsKey), rgnsKey.size(), false);
    PrintFigures("batch_to_lines", Summarise(rgnsBatch), rgnsBatch.size(), false);
    std::printf("  \"runs\": %d,\n  \"peak_rss_kib\": %ld", 2 * cRuns, kbMaxRss);
    if (argc > 4) {
        // malloc calloc realloc free, for tamsel and for the stdio baseline.
        long kbTamsel = 0, kbBaseline = 0;
        const std::string tamsel = CountAllocations(argv[1], argv[3], &kbTamsel);
        const std::string baseline = CountAllocations(argv[4], argv[3], &kbBaseline);
        std::printf(
            ",\n  \"allocations_tamsel\": \"%s\",\n  \"allocations_stdio_baseline\": \"%s\",\n"
            "  \"peak_rss_kib_preloaded_tamsel\": %ld,\n  \"peak_rss_kib_preloaded_stdio_baseline\": %ld",
            tamsel.c_str(), baseline.c_str(), kbTamsel, kbBaseline);
        if (AllocatorCalls(tamsel) > AllocatorCalls(baseline)) {
            std::printf("\n}\n");
            Die("tamsel allocates more than the C library's output does by itself");
        }
    }
    std::printf("\n}\n");
    return 0;
}
