// The command line: the view to write in, or a text to write instead of a run.
#pragma once

#include "monitor/report_view.h"
#include "monitor/variant_profile.h"

struct RunOptions {
    ReportView view;
    bool fHelp;    // write the usage instead of running
    bool fVersion; // write the version instead of running
};

// Reads the options; any other argument is ignored. Of --detail and --json
// the last one given counts; --help and --version go before a run, and the
// first of them given is the one written.
RunOptions ReadRunOptions(int argc, const char *const *argv);

// main: the options, then the usage, the version or a run. Nothing touches
// the console before the options are read, and the usage and the version
// leave it alone.
int MonitorMain(int argc, const char *const *argv, const VariantProfile &profile);
