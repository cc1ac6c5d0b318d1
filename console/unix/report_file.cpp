#include "console/unix/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How far back the end of the last whole line is looked for: far past the
// longest report line, so only a line that is not the report's is left.
constexpr off_t kLongestCutLine = 1024;

volatile off_t offReportStart = -1; // -1: standard output is no regular file

// The size of the report file when it ends where our writes do (no one
// wrote after them), or -1.
off_t ReportFileEnd()
{
    struct stat st;
    if (offReportStart < 0 || fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const off_t offEnd = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    return offEnd == st.st_size && offEnd > offReportStart ? offEnd : -1;
}

// Reads the file's bytes [offFrom, offFrom + cb): from standard output when
// it can be read, otherwise from the same file opened again for reading.
bool ReadReportBytes(off_t offFrom, char *pb, size_t cb)
{
    int fd = -1;
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR)
        fd = dup(STDOUT_FILENO);
    else
        fd = open("/proc/self/fd/1", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    bool fOk = lseek(fd, offFrom, SEEK_SET) == offFrom;
    size_t cbRead = 0;
    while (fOk && cbRead < cb) {
        const ssize_t cbPiece = read(fd, pb + cbRead, cb - cbRead);
        if (cbPiece <= 0)
            fOk = false;
        else
            cbRead += static_cast<size_t>(cbPiece);
    }
    close(fd);
    return fOk;
}

} // namespace

void NoteReportFileStart()
{
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const off_t off = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    offReportStart = off >= 0 ? off : -1;
}

void TrimCutReportLine()
{
    const off_t offEnd = ReportFileEnd();
    if (offEnd < 0)
        return;
    off_t offFrom = offEnd - kLongestCutLine;
    if (offFrom < offReportStart)
        offFrom = offReportStart;
    char ab[kLongestCutLine];
    const size_t cb = static_cast<size_t>(offEnd - offFrom);
    if (!ReadReportBytes(offFrom, ab, cb) || ab[cb - 1] == '\n')
        return;
    size_t cbWhole = cb;
    while (cbWhole > 0 && ab[cbWhole - 1] != '\n')
        cbWhole--;
    // The start of the report is the end of a line too: what was there
    // before is someone else's and ends as it did.
    if (cbWhole == 0 && offFrom != offReportStart)
        return;
    (void)!ftruncate(STDOUT_FILENO, offFrom + static_cast<off_t>(cbWhole));
}
