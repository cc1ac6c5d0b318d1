#!/usr/bin/env bash
# Installs whatever is missing, builds everything (host, sanitizers, the
# 32-bit Windows cross build) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "host build (g++)"
cmake -S . -B build/host -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_BUILD_BENCH=ON
cmake --build build/host -j"$jobs"
ctest --test-dir build/host --output-on-failure -j"$jobs"

step "host build (clang, address and undefined-behaviour sanitizers, fuzzing)"
CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DTAMSEL_SANITIZE=address,undefined -DTAMSEL_BUILD_FUZZ=ON
cmake --build build/sanitize -j"$jobs"
ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

step "Windows build (mingw-w64 i686, tests under Wine)"
scripts/build-windows.sh
ctest --test-dir build/windows --output-on-failure -j"$jobs"
