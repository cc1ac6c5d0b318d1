#include "monitor/run_options.h"
#include "monitor/variant_profile.h"

// tamsel reads its options and no environment.
int main(int argc, char **argv)
{
    return MonitorMain(argc, argv, kVariantProfile);
}
