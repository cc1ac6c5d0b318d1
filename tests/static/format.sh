#!/bin/sh
# Fails on a C++ file of the tree that the committed .clang-format would
# change, and names each.
#   format.sh SOURCE_DIR [CLANG_FORMAT]
set -eu
src=$1
clang_format=${2:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "no $clang_format: skipped (scripts/install-deps.sh host installs it)"
  exit 77
fi
cd "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find apps bench console fuzz monitor tests -name '*.cpp' -o -name '*.h')
fi
# shellcheck disable=SC2086
if ! "$clang_format" --dry-run -Werror $files; then
  echo "not formatted: run $clang_format -i on the files named above" >&2
  exit 1
fi
