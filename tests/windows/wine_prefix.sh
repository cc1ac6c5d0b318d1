#!/bin/sh
# The Wine prefix the cross build's tests run in, kept in the build tree.
#   wine_prefix.sh setup WINE WINESERVER    create it once, start its server
#   wine_prefix.sh cleanup WINE WINESERVER  stop its server and every process in it
# WINEPREFIX and the rest of the Wine environment come from the test's
# environment (tests/windows/CMakeLists.txt).
set -eu

action=$1
wine=$2
wineserver=$3

: "${WINEPREFIX:?WINEPREFIX must be set}"
ready="$WINEPREFIX/.tamsel-prefix-ready"

case "$action" in
setup)
  # A server left behind by an interrupted run would keep the old session.
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true

  if [ ! -f "$ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    echo "creating the Wine prefix $WINEPREFIX"
    if ! "$wine" wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1; then
      cat "$WINEPREFIX.log"
      exit 1
    fi
    "$wineserver" -w
    touch "$ready"
  fi

  # One server for the whole run, and Wine's own services started now with
  # their output on /dev/null: a service started by a test would keep that
  # test's output pipe open, and CTest would wait for it. The server ends by
  # itself five minutes after its last program if the cleanup never comes.
  "$wineserver" -p300 </dev/null >/dev/null 2>&1
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1
  ;;
cleanup)
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 setup|cleanup WINE WINESERVER" >&2
  exit 2
  ;;
esac
