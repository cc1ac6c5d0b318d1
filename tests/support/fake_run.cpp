#include "tests/support/fake_run.h"

#include <csetjmp>

namespace {

std::jmp_buf jbExit;
int nExitStatus = 0;

} // namespace

// The monitor's frames hold nothing that needs unwinding, so leaving them by
// longjmp does to them what ExitProcess does. This frame holds no C++ object
// either.
int RunUntilExit(int (*pfnRun)(const VariantProfile &), const VariantProfile &profile, bool *pfReturned)
{
    if (setjmp(jbExit) == 0) {
        const int status = pfnRun(profile);
        *pfReturned = true;
        return status;
    }
    *pfReturned = false;
    return nExitStatus;
}

void EndFakeRun(UINT uExitCode)
{
    nExitStatus = static_cast<int>(uExitCode);
    std::longjmp(jbExit, 1);
}
