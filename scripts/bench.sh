#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all: the input parser
# against libtermkey and the ESC-scan floor on each stream (timed, and one
# pass each counted in instructions by callgrind), the report path against bare
# wprintf calls, the three views of whole runs to a file (timed, and each run
# counted in instructions), and the real program end to end on a
# pseudo-terminal. Then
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
# count_instructions JSON PROGRAM TOGGLE CASE...: callgrind's count of what
# runs inside the functions TOGGLE names, for each case PROGRAM runs alone
# with --instructions=CASE; the cases' own JSON, each with its count, in JSON.
count_instructions() {
    local counts=$1 program=$2 toggle=$3 sep="" what pass instructions
    shift 3
    printf '[' >"$counts"
    for what in "$@"; do
        pass=$(valgrind --tool=callgrind --toggle-collect="$toggle" --callgrind-out-file="$out/callgrind.out" \
            "$program" --instructions="$what" 2>/dev/null)
        instructions=$(sed -n 's/^summary: //p' "$out/callgrind.out")
        echo "$what: $instructions instructions"
        printf '%s%s' "$sep" "${pass%\}}, \"instructions\": $instructions}" >>"$counts"
        sep=", "
    done
    printf ']\n' >>"$counts"
    rm -f "$out/callgrind.out"
}

echo "== input parser"
"$out/tamsel_input_parser_bench" $repeat --benchmark_out="$out/input_parser.json" --benchmark_out_format=json
# Instructions of one pass of each parser over each stream, and of the reader
# with the record facts kept: callgrind counts only what runs inside the
# benchmark's MeasuredPass.
echo "== instructions"
count_instructions "$out/instructions.json" "$out/tamsel_input_parser_bench" '*MeasuredPass*' \
    tamsel/text tamsel_facts/text libtermkey/text libtermkey_csi_only/text \
    tamsel/sequences tamsel_facts/sequences libtermkey/sequences libtermkey_csi_only/sequences \
    tamsel/kitty tamsel_facts/kitty
echo "== report path"
"$out/tamsel_report_path_bench" $repeat --benchmark_out="$out/report_path.json" --benchmark_out_format=json
echo "== views"
"$out/tamsel_views_bench" $repeat --benchmark_out="$out/views.json" --benchmark_out_format=json
# Instructions of one whole run of each view, and of its floor, over the same
# session: callgrind counts only what runs inside MeasuredRun or MeasuredFloor.
count_instructions "$out/views_instructions.json" "$out/tamsel_views_bench" '*Measured*' \
    run/default/0 floor/default/0 run/detail/0 floor/detail/0 run/detail/1 floor/detail/1 \
    run/json/0 floor/json/0 run/json/1 floor/json/1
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
