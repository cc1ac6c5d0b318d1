#!/usr/bin/env bash
# Builds tamsel and runs it in the current terminal.
#   scripts/run.sh                         tamsel, built for this machine
#   scripts/run.sh tamsel_nomouse          the build without mouse reports
#   scripts/run.sh --wine [tamsel_nomouse] the 32-bit Windows build, under Wine
set -euo pipefail
cd "$(dirname "$0")/.."

platform=host
if [ "${1:-}" = --wine ]; then
  platform=wine
  shift
fi
app=${1:-tamsel}
case "$app" in
  tamsel|tamsel_nomouse) ;;
  *) echo "usage: $0 [--wine] [tamsel|tamsel_nomouse]" >&2; exit 2 ;;
esac

mkdir -p build
log=build/run-$platform-build.log
if [ "$platform" = host ]; then
  scripts/install-deps.sh host
  build() {
    cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DTAMSEL_BUILD_TESTS=OFF &&
      cmake --build build/run -j"$(nproc)" --target "$app"
  }
  program=(build/run/apps/$app/$app)
else
  scripts/install-deps.sh all
  build() { scripts/build-windows.sh; }
  export WINEDEBUG=${WINEDEBUG:--all}
  program=(wine build/windows/apps/$app/$app.exe)
fi

if ! build >"$log" 2>&1; then
  cat "$log" >&2
  echo "build failed; the log is in $log" >&2
  exit 1
fi
exec "${program[@]}"
