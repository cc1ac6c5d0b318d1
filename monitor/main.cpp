#include "monitor/monitor_run.h"
#include "monitor/variant_profile.h"

// tamsel takes no arguments and reads no environment.
int main()
{
    return RunMonitor(kVariantProfile);
}
