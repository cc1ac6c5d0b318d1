#!/bin/sh
# Builds the benchmarks in Release and runs them all: the input parser
# against libtermkey and the ESC-scan floor, the report path against bare
# wprintf calls, and the real program end to end on a pseudo-terminal. Then
# measures the executables (the Windows ones from a cross build), writes the
# figures into BENCHMARKS.md and the parser plot into bench/parser-throughput.png.
# The trees are the bench and bench-windows presets of CMakePresets.json.
#   scripts/bench.sh [RUNS]   RUNS: program runs of 101 reads for each end-to-end figure (default 20)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="$root/build/bench"
windows="$root/build/bench-windows"
runs=${1:-20}
jobs=$(nproc)

"$root/scripts/install-deps.sh" bench

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" >/dev/null
cmake --preset bench-windows >/dev/null
cmake --build --preset bench-windows -j "$jobs" >/dev/null

out="$build/bench"
# Repetitions in random order, so a busy machine slows every contestant alike.
repeat="--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true"
echo "== input parser"
"$out/tamsel_input_parser_bench" $repeat --benchmark_out="$out/input_parser.json" --benchmark_out_format=json
echo "== report path"
"$out/tamsel_report_path_bench" $repeat --benchmark_out="$out/report_path.json" --benchmark_out_format=json
echo "== end to end"
"$out/tamsel_end_to_end_bench" "$build/apps/tamsel/tamsel" "$runs" "$out/libtamsel_alloc_count_preload.so" \
    "$out/tamsel_stdio_baseline" >"$out/end_to_end.json"
cat "$out/end_to_end.json"

# Debian's python3, which has Debian's matplotlib, even where another python3
# comes first on the PATH.
python=python3
if [ -x /usr/bin/python3 ]; then python=/usr/bin/python3; fi
echo
"$python" "$root/bench/report.py" "$build" "$windows" --write "$root/BENCHMARKS.md" "$root/bench/parser-throughput.png"
