#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs and runs one under Wine in this
# terminal.
#   scripts/run-windows.sh                  tamsel.exe
#   scripts/run-windows.sh tamsel_nomouse   tamsel_nomouse.exe
set -euo pipefail
cd "$(dirname "$0")/.."

app=${1:-tamsel}
case "$app" in
  tamsel|tamsel_nomouse) ;;
  *) echo "usage: $0 [tamsel|tamsel_nomouse]" >&2; exit 2 ;;
esac

scripts/install-deps.sh all
mkdir -p build
log=build/run-windows-build.log
if ! scripts/build-windows.sh >"$log" 2>&1; then
  cat "$log" >&2
  echo "build failed; the log is in $log" >&2
  exit 1
fi
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "build/windows/apps/$app/$app.exe"
