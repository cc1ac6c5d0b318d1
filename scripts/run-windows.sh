#!/usr/bin/env bash
# Cross-builds the 32-bit Windows programs and runs one under Wine in this
# terminal: scripts/run-windows.sh [tamsel_nomouse]
exec "$(dirname "$0")/run.sh" --wine "$@"
