#!/usr/bin/env bash
# Builds tamsel for this machine and runs it in the current terminal.
#   scripts/run.sh                  tamsel (key, mouse and buffer-size reports)
#   scripts/run.sh tamsel_nomouse   the build without mouse reports
set -euo pipefail
cd "$(dirname "$0")/.."

app=${1:-tamsel}
case "$app" in
  tamsel|tamsel_nomouse) ;;
  *) echo "usage: $0 [tamsel|tamsel_nomouse]" >&2; exit 2 ;;
esac

scripts/install-deps.sh host
mkdir -p build
log=build/run-build.log
if ! { cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DTAMSEL_BUILD_TESTS=OFF &&
       cmake --build build/run -j"$(nproc)" --target "$app"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "build failed; the log is in $log" >&2
  exit 1
fi
exec "build/run/apps/$app/$app"
