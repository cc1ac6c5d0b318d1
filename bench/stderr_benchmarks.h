// Runs the benchmarks a command line names with their table on standard
// error: standard output is the wide stream the program itself measures.
#pragma once

// False, having run nothing, for an argument Google Benchmark does not know.
bool RunBenchmarksOnStandardError(int *pArgc, char **argv);
