#!/bin/sh
# Builds the input-parser benchmark in Release and prints its figures and the
# speed ratio against libtermkey.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAMSEL_BUILD_BENCH=ON -DTAMSEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tamsel_input_parser_bench -j "$(nproc)" >/dev/null
out="$build/bench/input_parser_bench.json"
# Repetitions in random order, so a busy machine slows every parser alike.
"$build/bench/tamsel_input_parser_bench" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json "$@"
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
ours = runs["BM_TamselInputParser"]["bytes_per_second"]
print()
print("median bytes/s: tamsel %.1f MB/s" % (ours / 1e6))
for name, label in (("BM_Libtermkey", "libtermkey (xterm)"), ("BM_LibtermkeyCsiOnly", "libtermkey (CSI driver only)")):
    theirs = runs[name]["bytes_per_second"]
    print("  %-30s %.1f MB/s  ratio %.2fx" % (label, theirs / 1e6, ours / theirs))
PY
