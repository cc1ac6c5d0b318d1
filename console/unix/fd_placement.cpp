/*
 * Duplicates a low descriptor to 3 or above, then closes the original even if that failed.
 */
#include "console/unix/fd_placement.h"

#include <fcntl.h>
#include <unistd.h>

int MoveAboveStandardFds(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    int fdHigh = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return fdHigh;
}
