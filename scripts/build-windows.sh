#!/usr/bin/env bash
# Configures and builds the 32-bit Windows cross build (mingw-w64 i686) into
# build/windows, or into the folder given. The .exe files land in
# <folder>/apps/tamsel and <folder>/apps/tamsel_nomouse; the tests, Wine ones
# included, run with: ctest --test-dir <folder> --output-on-failure
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}"
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
