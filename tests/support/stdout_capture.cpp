#include "tests/support/stdout_capture.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

FILE *pCaptureFile = nullptr;
#ifdef _WIN32
int fdSavedStdout = -1;
#else
FILE *pSavedStdout = nullptr;
FILE *pUnwritable = nullptr; // a read-only stream on the capture file
#endif

// Reads the file's bytes from the start without disturbing the stream's
// position or its buffer.
std::string ReadFlushedBytes(int fd)
{
    std::string text;
    char buf[4096];
#ifdef _WIN32
    long offSaved = _lseek(fd, 0, SEEK_CUR);
    _lseek(fd, 0, SEEK_SET);
    int cb;
    while ((cb = _read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(cb));
    _lseek(fd, offSaved, SEEK_SET);
    // Text-mode line ends back to line feeds.
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
#else
    off_t off = 0;
    ssize_t cb;
    while ((cb = pread(fd, buf, sizeof buf, off)) > 0) {
        text.append(buf, static_cast<size_t>(cb));
        off += cb;
    }
    return text;
#endif
}

FILE *OpenCaptureFile()
{
#ifdef _WIN32
    // The C library's tmpfile picks its name and opens it in two steps, so
    // test programs started side by side can end up sharing one file. A name
    // of this process's own, opened exclusively, cannot be shared.
    static unsigned cOpened = 0;
    for (int cTries = 0; cTries < 100; cTries++) {
        char szName[64];
        std::snprintf(szName, sizeof szName, "stdout-capture-%d-%u.tmp", _getpid(), cOpened++);
        int fd = _open(szName, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0)
            return _fdopen(fd, "w+b");
    }
    return nullptr;
#else
    return std::tmpfile();
#endif
}

} // namespace

void BeginStdoutCapture(bool fWritable)
{
    std::fflush(stdout);
    pCaptureFile = OpenCaptureFile();
    if (pCaptureFile == nullptr)
        std::abort();
#ifdef _WIN32
    // stdout cannot be reassigned here; point its descriptor at the file, or
    // at the reading end of a pipe, which refuses every write.
    fdSavedStdout = _dup(_fileno(stdout));
    if (fWritable) {
        _dup2(_fileno(pCaptureFile), _fileno(stdout));
    } else {
        int afd[2];
        if (_pipe(afd, 256, _O_BINARY) != 0)
            std::abort();
        _dup2(afd[0], _fileno(stdout));
        _close(afd[0]);
        _close(afd[1]);
    }
    // The descriptor takes the file's binary mode, in which wide output is
    // written as raw UTF-16; the console and a redirected stdout are text.
    _setmode(_fileno(stdout), _O_TEXT);
#else
    // A stream that has been written wide refuses narrow output afterwards, so
    // the captured code gets a stream of its own and the test's stays narrow.
    pSavedStdout = stdout;
    if (fWritable) {
        stdout = pCaptureFile;
    } else {
        pUnwritable = fdopen(dup(fileno(pCaptureFile)), "r");
        if (pUnwritable == nullptr)
            std::abort();
        stdout = pUnwritable;
    }
#endif
}

std::string PeekStdoutCapture()
{
    return ReadFlushedBytes(fileno(pCaptureFile));
}

std::string EndStdoutCapture()
{
    std::fflush(stdout);
#ifdef _WIN32
    _dup2(fdSavedStdout, _fileno(stdout));
    _close(fdSavedStdout);
    fdSavedStdout = -1;
    clearerr(stdout); // the test's own stream, failed writes and all
#else
    stdout = pSavedStdout;
    if (pUnwritable != nullptr) {
        std::fclose(pUnwritable);
        pUnwritable = nullptr;
    }
#endif
    std::string text = ReadFlushedBytes(fileno(pCaptureFile));
    std::fclose(pCaptureFile);
    pCaptureFile = nullptr;
    return text;
}
