#!/usr/bin/env bash
# Builds both programs in Release and makes every package, into build/packages:
#   tamsel-<version>-win32.zip      tamsel.exe and tamsel_nomouse.exe, README.txt, LICENSE.txt
#   tamsel_<version>_<arch>.deb     the Unix programs, their manual page, README and copyright
#   tamsel-<version>-Linux.tar.gz   the same files, to unpack under any prefix
# The trees are build/release and build/windows-release (CMakePresets.json);
# ctest --preset release and ctest --preset windows-release then test the packages.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh package
jobs=$(nproc)

# The date in the packages (the changelog's) is the last commit's, so the
# same sources make the same packages.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

rm -rf build/packages
for preset in release windows-release; do
  printf '\n=== %s\n' "$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  cpack --preset "$preset"
done
# CPack's staging folder: only the packages stay.
rm -rf build/packages/_CPack_Packages

printf '\n=== packages\n'
ls -l build/packages
