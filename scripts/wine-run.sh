#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in a private prefix of the build tree: CTest's
# emulator for the Windows tests, and a way to try the programs by hand:
#
#     scripts/wine-run.sh build-windows/bin/quellmark-scan.exe --help
#
# The prefix lives in $QUELLMARK_WINEPREFIX (default: build-windows/wine) and is made on first use.
# Wine stays quiet (WINEDEBUG=-all), leaves the user's menus alone (winemenubuilder off) and never
# offers to install .NET or a browser engine (mscoree, mshtml off). One wineserver is kept running
# per prefix (-p), so that later starts do not wait for Wine's background processes; a caller that
# runs the program inside a network namespace starts its own wineserver there first (see
# tests/windows/wine_session.py).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${QUELLMARK_WINEPREFIX:-$here/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEARCH=win64
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader="$(command -v wine64 || command -v wine)"
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server="$(command -v wineserver)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$loader" wineboot --init >/dev/null 2>&1 || true
  "$server" -w
fi
"$server" -p 2>/dev/null || true
exec "$loader" "$@"
