#!/usr/bin/env bash
# Installs whatever is missing, builds everything (host, sanitizers, the
# 32-bit Windows cross build, the packages) and runs every test. Each tree is
# a preset of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "host build (g++)"
cmake --preset host
cmake --build --preset host -j"$jobs"
ctest --preset host -j"$jobs"

step "host build (clang, address and undefined-behaviour sanitizers, fuzzing)"
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

step "Windows build (mingw-w64 i686, tests under Wine)"
scripts/build-windows.sh
ctest --preset windows -j"$jobs"

step "packages (Release builds, CPack), tested as installed"
scripts/package.sh
ctest --preset release -j"$jobs"
ctest --preset windows-release -j"$jobs"
