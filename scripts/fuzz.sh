#!/usr/bin/env bash
# Fuzzes for as long as one likes: builds the fuzz targets (clang, address and
# undefined-behaviour sanitizers) in build/sanitize and runs each of them side
# by side for the seconds given (600 if none), starting from the committed
# seeds. New inputs stay in build/sanitize/fuzz/*-corpus-work; a crash is
# written to build/sanitize/fuzz/<target>-crash-* and the script fails.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;;
esac

scripts/install-deps.sh fuzz
# The sanitizer tree of the full test run (CMakePresets.json), which builds
# the fuzz targets too.
build=build/sanitize
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)" --target tamsel_input_parser_fuzz \
  tamsel_dispatch_fuzz_mouse tamsel_dispatch_fuzz_nomouse

out=$build/fuzz
run() { # name target seeds
  mkdir -p "$out/$1-corpus-work"
  "$out/$2" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/$1-" "$out/$1-corpus-work" "$3" >"$out/$1.log" 2>&1
}

pids=()
run input_parser tamsel_input_parser_fuzz fuzz/corpus/input_parser & pids+=($!)
run dispatch.mouse tamsel_dispatch_fuzz_mouse fuzz/corpus/dispatch & pids+=($!)
run dispatch.nomouse tamsel_dispatch_fuzz_nomouse fuzz/corpus/dispatch & pids+=($!)
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

for name in input_parser dispatch.mouse dispatch.nomouse; do
  printf '%s: %s; corpus %s (%s files kept); %s\n' "$name" \
    "$(grep -E '^Done [0-9]+ runs' "$out/$name.log" || echo 'did not finish')" \
    "$(grep -oE 'DONE .*corp: [0-9]+/[0-9]+[a-zA-Z]*' "$out/$name.log" | grep -oE '[0-9]+/[0-9]+[a-zA-Z]*$' || echo '?')" \
    "$(find "$out/$name-corpus-work" -type f | wc -l)" \
    "$(grep -qE 'ERROR: libFuzzer|SUMMARY: (Address|UndefinedBehavior)Sanitizer' "$out/$name.log" \
        && echo 'CRASH: see '"$out/$name.log" || echo 'no crash')"
done
exit $status
