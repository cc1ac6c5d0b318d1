#include "console/unix/terminal_write.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "console/unix/monotonic_clock.h"
#include "console/unix/tracking.h"

namespace {

// Waits until the terminal can take a byte, for at most msWait (-1: no
// bound). False once the wait is over or the terminal has gone.
bool WaitForRoom(int fd, int msWait, const sigset_t *psetDuringWait)
{
    pollfd pfd = {fd, POLLOUT, 0};
    int cReady;
    if (psetDuringWait != nullptr) {
        timespec ts = {msWait / 1000, (msWait % 1000) * 1000000L};
        cReady = ppoll(&pfd, 1, msWait < 0 ? nullptr : &ts, psetDuringWait);
    } else {
        cReady = poll(&pfd, 1, msWait);
    }
    if (cReady < 0)
        return errno == EINTR; // the caller tries again with what is left of the time
    if (cReady == 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
        return false;
    return true;
}

} // namespace

size_t WriteWithinWait(int fd, const char *pch, size_t cch, int msWait, const sigset_t *psetDuringWait)
{
    const int64_t msDeadline = MonotonicMs() + msWait;
    const int flags = fcntl(fd, F_GETFL);
    const bool fBlocking = flags >= 0 && !(flags & O_NONBLOCK);
    size_t cchWritten = 0;
    while (cchWritten < cch) {
        int msLeft = -1;
        if (msWait >= 0) {
            const int64_t msRemaining = msDeadline - MonotonicMs();
            msLeft = msRemaining > 0 ? static_cast<int>(msRemaining) : 0;
        }
        // A blocking write would wait for room for all it was given.
        if (fBlocking && !WaitForRoom(fd, msLeft, psetDuringWait))
            break;
        const ssize_t cbWritten = write(fd, pch + cchWritten, fBlocking ? 1 : cch - cchWritten);
        if (cbWritten > 0) {
            cchWritten += static_cast<size_t>(cbWritten);
            continue;
        }
        if (cbWritten < 0 && errno == EINTR)
            continue;
        if (!(cbWritten < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
            break;
        if (!WaitForRoom(fd, msLeft, psetDuringWait))
            break;
    }
    return cchWritten;
}

unsigned WriteTrackingOff(int fd, unsigned track, int msWait)
{
    const int64_t msDeadline = MonotonicMs() + msWait;
    unsigned trackOff = 0;
    for (const TrackingOff &off : kTrackingOff) {
        if (!(track & off.track))
            continue;
        const int64_t msRemaining = msDeadline - MonotonicMs();
        const int msLeft = msRemaining > 0 ? static_cast<int>(msRemaining) : 0;
        if (WriteWithinWait(fd, off.text.pch, off.text.cch, msLeft, nullptr) == off.text.cch)
            trackOff |= off.track;
    }
    return trackOff;
}
