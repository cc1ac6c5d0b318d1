/*
 * Lets Google Benchmark take its own flags out of the arguments first, rejects whatever is left,
 * then runs with both table and errors on standard error.
 */
#include "bench/stderr_benchmarks.h"

#include <benchmark/benchmark.h>

#include <iostream>

bool RunBenchmarksOnStandardError(int *pArgc, char **argv)
{
    benchmark::Initialize(pArgc, argv);
    if (benchmark::ReportUnrecognizedArguments(*pArgc, argv))
        return false;
    benchmark::ConsoleReporter display(benchmark::ConsoleReporter::OO_Tabular);
    display.SetOutputStream(&std::cerr);
    display.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&display);
    benchmark::Shutdown();
    return true;
}
