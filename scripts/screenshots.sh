#!/usr/bin/env bash
# Makes the README's pictures again: doc/tamsel-xterm.png (tamsel in xterm),
# doc/tamsel-wine-console.png (tamsel.exe in Wine's console window) and
# doc/tamsel-kitty-detail.png (tamsel --detail in kitty), from
# the Release builds of the packages, on Xvfb displays of their own
# (scripts/screenshots.py). The Wine prefix is kept in build/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh screenshots
jobs=$(nproc)
for preset in release windows-release; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target tamsel >/dev/null
done

python3 scripts/screenshots.py --tamsel build/release/apps/tamsel/tamsel \
  --exe build/windows-release/apps/tamsel/tamsel.exe \
  --prefix build/screenshots/wine-prefix --out doc
