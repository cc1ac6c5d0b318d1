#include "console/unix/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "console/unix/fd_placement.h"
#include "console/unix/report_file.h"

namespace {

// Signals whose default ends the process and that come from outside, at any
// moment: the terminal goes back first. (SIGXFSZ is the kernel's, when a
// redirected report passes the file size limit.)
constexpr int kOutsideEndingSignals[] = {
    SIGTERM,   SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
// Signals whose default ends the process and that a fault of the process
// itself raises; they are never held back, as a fault cannot wait.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The signals a terminal raises from keys while ISIG is on.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

bool fInstalled = false;
bool fWindowSignalHandled = false;
int fdWakeRead = -1;
volatile sig_atomic_t fdWakeWrite = -1;
volatile sig_atomic_t fWindowChanged = 0;
volatile sig_atomic_t fContinued = 0;
sigset_t setKeyboardHeld; // the keyboard signals the layer holds back, once a run is over
bool fKeyboardHeld = false;
// Written once, before any handler is installed, and only read after.
void (*pfnRestore)() = nullptr;

// Calls fn for every real-time signal: they all end the process by default.
template <typename Fn> void ForEachRealTimeSignal(Fn fn)
{
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        fn(sig);
#else
    (void)fn;
#endif
}

// The signals whose handlers may run while the main line is at work.
void AddConsoleSignals(sigset_t *pset)
{
    sigemptyset(pset);
    for (int sig : kOutsideEndingSignals)
        sigaddset(pset, sig);
    ForEachRealTimeSignal([pset](int sig) { sigaddset(pset, sig); });
    sigaddset(pset, SIGTSTP);
    sigaddset(pset, SIGCONT);
    sigaddset(pset, SIGWINCH);
}

// Every handler keeps errno for the code it interrupted, its first and last
// statements; the helpers below them need not.
void WakeReader()
{
    const char b = 0;
    if (fdWakeWrite >= 0)
        (void)!write(fdWakeWrite, &b, 1); // a full pipe already holds a wake-up
}

void SetDisposition(int sig, void (*pfnHandler)(int))
{
    struct sigaction sa;
    sa.sa_handler = pfnHandler;
    AddConsoleSignals(&sa.sa_mask);
    // Restarted calls keep the monitor's writes to standard output whole;
    // the reader's poll returns on a signal all the same.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void UnblockSignal(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndingSignal(int sig)
{
    const int errnoSaved = errno;
    pfnRestore();
    TrimCutReportLine();
    SetDisposition(sig, SIG_DFL);
    UnblockSignal(sig);
    raise(sig);
    errno = errnoSaved;
}

void OnStopSignal(int sig)
{
    const int errnoSaved = errno;
    pfnRestore();
    // A continue that came while the terminal was put back waits, held back
    // by this handler; a stop now would throw it away and never end. It
    // cancels the stop instead, and its handler runs as this one returns.
    sigset_t setPending;
    if (sigpending(&setPending) != 0 || !sigismember(&setPending, SIGCONT)) {
        SetDisposition(sig, SIG_DFL);
        UnblockSignal(sig);
        raise(sig);
        SetDisposition(sig, OnStopSignal);
    }
    // Continued: the reader puts the run's mode back, outside the handler.
    fContinued = 1;
    WakeReader();
    errno = errnoSaved;
}

void OnContinueSignal(int)
{
    const int errnoSaved = errno;
    fContinued = 1;
    WakeReader();
    errno = errnoSaved;
}

void OnWindowSignal(int)
{
    const int errnoSaved = errno;
    fWindowChanged = 1;
    WakeReader();
    errno = errnoSaved;
}

// Leaves a signal someone ignores or handles as it is. True when the
// handler is now the layer's.
bool InstallIfDefault(int sig, void (*pfnHandler)(int))
{
    struct sigaction saOld;
    if (sigaction(sig, nullptr, &saOld) != 0)
        return false;
    if ((saOld.sa_flags & SA_SIGINFO) || saOld.sa_handler != SIG_DFL)
        return false;
    SetDisposition(sig, pfnHandler);
    return true;
}

bool OpenWakeupPipe()
{
    int afd[2];
    if (pipe(afd) != 0)
        return false;
    for (int &fd : afd) {
        fd = MoveAboveStandardFds(fd);
        // Neither end may block: a handler must never wait on a full pipe.
        if (fd >= 0 && (fcntl(fd, F_SETFL, O_NONBLOCK) != 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)) {
            close(fd);
            fd = -1;
        }
    }
    if (afd[0] < 0 || afd[1] < 0) {
        if (afd[0] >= 0)
            close(afd[0]);
        if (afd[1] >= 0)
            close(afd[1]);
        return false;
    }
    fdWakeRead = afd[0];
    fdWakeWrite = afd[1];
    return true;
}

} // namespace

bool InstallSignalHandlers(void (*pfnRestoreFromSignal)())
{
    if (fInstalled)
        return true;
    if (!OpenWakeupPipe())
        return false;
    pfnRestore = pfnRestoreFromSignal;
    for (int sig : kOutsideEndingSignals)
        InstallIfDefault(sig, OnEndingSignal);
    ForEachRealTimeSignal([](int sig) { InstallIfDefault(sig, OnEndingSignal); });
    for (int sig : kFaultSignals)
        InstallIfDefault(sig, OnEndingSignal);
    InstallIfDefault(SIGTSTP, OnStopSignal);
    InstallIfDefault(SIGCONT, OnContinueSignal);
    fWindowSignalHandled = InstallIfDefault(SIGWINCH, OnWindowSignal);
    fInstalled = true;
    return true;
}

bool IsWindowSignalHandled()
{
    return fWindowSignalHandled;
}

int SignalWakeupFd()
{
    return fdWakeRead;
}

unsigned TakeSignalEvents()
{
    if (fdWakeRead >= 0) {
        char ab[64];
        while (read(fdWakeRead, ab, sizeof(ab)) > 0) {
        }
    }
    unsigned events = 0;
    if (fWindowChanged) {
        fWindowChanged = 0;
        events |= kSignalWindowChanged;
    }
    if (fContinued) {
        fContinued = 0;
        events |= kSignalContinued;
    }
    return events;
}

bool IsContinuePending()
{
    return fContinued != 0;
}

void HoldKeyboardSignals(sigset_t *psetMask, const sigset_t &setPending)
{
    if (!fKeyboardHeld) {
        sigemptyset(&setKeyboardHeld);
        fKeyboardHeld = true;
    }
    for (int sig : kKeyboardSignals) {
        if (sigismember(psetMask, sig) || sigismember(&setPending, sig))
            continue;
        sigaddset(psetMask, sig);
        sigaddset(&setKeyboardHeld, sig);
    }
}

void ReleaseKeyboardSignals(sigset_t *psetMask)
{
    if (!fKeyboardHeld)
        return;
    for (int sig : kKeyboardSignals) {
        if (sigismember(&setKeyboardHeld, sig))
            sigdelset(psetMask, sig);
    }
    fKeyboardHeld = false;
}

void BlockConsoleSignals(sigset_t *psetOld)
{
    sigset_t set;
    AddConsoleSignals(&set);
    sigprocmask(SIG_BLOCK, &set, psetOld);
}

void RestoreSignalMask(const sigset_t &setOld)
{
    sigprocmask(SIG_SETMASK, &setOld, nullptr);
}
