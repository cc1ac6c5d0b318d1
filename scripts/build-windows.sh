#!/usr/bin/env bash
# Configures and builds the 32-bit Windows cross build (mingw-w64 i686) into
# build/windows, or into the folder given: the windows preset of
# CMakePresets.json. The .exe files land in
# <folder>/apps/tamsel and <folder>/apps/tamsel_nomouse; the tests, Wine ones
# included, run with: ctest --test-dir <folder> --output-on-failure
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}

cd "$root"
cmake --preset windows -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}"
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
