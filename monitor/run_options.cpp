/*
 * Turns the command line into one of three outcomes: the usage, the version, or a run of the
 * monitor in the chosen view. MonitorMain reads the arguments first and reaches RunMonitorInView
 * only when neither text was asked for. The two texts end through FinishText, which makes the exit
 * status.
 */
#include "monitor/run_options.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "monitor/monitor_run.h"
#include "tamsel_version.h"

RunOptions ReadRunOptions(int argc, const char *const *argv)
{
    RunOptions options = {ReportView::kDefault, false, false};
    for (int i = 1; i < argc; i++) {
        const char *pszArg = argv[i];
        if (std::strcmp(pszArg, "--detail") == 0) {
            options.view = ReportView::kDetail;
        } else if (std::strcmp(pszArg, "--json") == 0) {
            options.view = ReportView::kJson;
        } else if (std::strcmp(pszArg, "--help") == 0) {
            // The flag set first blocks the other, so "--version --help" leaves only fVersion set,
            // and both are never true together.
            if (!options.fVersion)
                options.fHelp = true;
        } else if (std::strcmp(pszArg, "--version") == 0) {
            if (!options.fHelp)
                options.fVersion = true;
        }
    }
    return options;
}

namespace {

int FinishText()
{
    // The wprintf calls go unchecked: ferror remembers a write that failed earlier, and fflush
    // brings out one still waiting in the buffer. Either gives status 1.
    return fflush(stdout) != 0 || ferror(stdout) ? 1 : 0;
}

void WriteUsage(const VariantProfile &profile)
{
    wprintf(L"Usage: %ls [--detail | --json]\n"
            L"       %ls --help | --version\n"
            L"Reports the input records the console delivers, one line each, for 101 reads,\n"
            L"and puts back the input mode it found.\n"
            L"\n"
            L"  --detail   each line followed by the record's fields, its time in milliseconds\n"
            L"             since the start and the read it came in; a line for the mode granted\n"
            L"             and one with the records of each kind at the end\n"
            L"  --json     the same as JSON Lines: one object a line\n"
            L"  --help     write this text and end\n"
            L"  --version  write the version and end\n"
            L"\n"
            L"Other arguments are ignored.\n",
            ProgramName(profile), ProgramName(profile));
}

} // namespace

int MonitorMain(int argc, const char *const *argv, const VariantProfile &profile)
{
    const RunOptions options = ReadRunOptions(argc, argv);
    if (options.fHelp) {
        WriteUsage(profile);
        return FinishText();
    }
    if (options.fVersion) {
        // The empty wide literal joins the version text at compile time and makes it wide, as %ls
        // needs.
        wprintf(L"%ls %ls\n", ProgramName(profile), L"" TAMSEL_VERSION_TEXT);
        return FinishText();
    }
    return RunMonitorInView(profile, options.view);
}
