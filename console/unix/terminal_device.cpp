#include "console/unix/terminal_device.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/unix/fd_placement.h"
#include "console/unix/input_mode.h"
#include "console/unix/report_file.h"

namespace {

// Read by the signal handlers, hence sig_atomic_t.
volatile sig_atomic_t fdTerminal = -1;
volatile sig_atomic_t fTermiosChanged = 0; // the terminal may differ from tioFound
termios tioFound;

bool fFound = false;
DWORD dwModeFound = 0;
bool fDumbTerminal = false;
bool fLinuxConsole = false;

bool IsSameDevice(int fd, const struct stat &stInput)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == stInput.st_rdev;
}

// Opens pszPath for the layer when it is the very device of standard input;
// -1 otherwise.
int OpenSameDevice(const char *pszPath, const struct stat &stInput)
{
    const int fd = open(pszPath, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && !IsSameDevice(fd, stInput)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A descriptor of the layer's own for standard input's terminal: its own
// open file, so non-blocking reads do not reach the shell's descriptor.
// Failing that, standard input itself.
int OpenTerminalOfInput()
{
    struct stat stInput;
    if (fstat(STDIN_FILENO, &stInput) != 0)
        return -1;
    int fd = OpenSameDevice("/dev/tty", stInput);
    char szPath[256];
    if (fd < 0 && ttyname_r(STDIN_FILENO, szPath, sizeof(szPath)) == 0)
        fd = OpenSameDevice(szPath, stInput);
    if (fd >= 0)
        fd = MoveAboveStandardFds(fd);
    return fd >= 0 ? fd : STDIN_FILENO;
}

} // namespace

bool OpenConsoleTerminal()
{
    if (!isatty(STDIN_FILENO))
        return false;
    if (fdTerminal < 0)
        fdTerminal = OpenTerminalOfInput();
    if (!fFound) {
        if (tcgetattr(fdTerminal, &tioFound) != 0)
            return false;
        dwModeFound = InputModeFromTermios(tioFound);
        const char *pszTerm = getenv("TERM");
        fDumbTerminal = pszTerm != nullptr && strcmp(pszTerm, "dumb") == 0;
        fLinuxConsole =
            pszTerm != nullptr && (strcmp(pszTerm, "linux") == 0 || strncmp(pszTerm, "linux-", 6) == 0);
        NoteReportFileStart();
        fFound = true;
    }
    return true;
}

int ConsoleTerminalFd()
{
    return fdTerminal;
}

bool IsTerminalFound()
{
    return fFound;
}

const termios &FoundTermios()
{
    return tioFound;
}

DWORD FoundInputMode()
{
    return dwModeFound;
}

bool IsDumbTerminal()
{
    return fDumbTerminal;
}

bool IsLinuxConsole()
{
    return fLinuxConsole;
}

bool IsTermiosChanged()
{
    return fTermiosChanged != 0;
}

void NoteTermiosChanged(bool fChanged)
{
    fTermiosChanged = fChanged ? 1 : 0;
}

// tcsetattr reports success when any part of the change took: read back.
bool SetTermios(const termios &tio)
{
    int rc;
    do {
        rc = tcsetattr(fdTerminal, TCSANOW, &tio);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return false;
    termios tioRead;
    return tcgetattr(fdTerminal, &tioRead) == 0 && IsTermiosApplied(tio, tioRead);
}
