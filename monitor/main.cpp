#include "monitor/monitor_run.h"
#include "monitor/variant_profile.h"

int main(int argc, char *argv[], char *envp[])
{
    // tamsel takes no arguments and no environment.
    (void)argc;
    (void)argv;
    (void)envp;
    return RunMonitor(kVariantProfile);
}
