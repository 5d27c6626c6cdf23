#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in a private prefix of the build tree: CTest's
# emulator for the Windows tests, and a way to try the programs by hand:
#
#     scripts/wine-run.sh build-windows/bin/quellmark-scan.exe --help
#
# The prefix lives in $QUELLMARK_WINEPREFIX (default: build-windows/wine) and is made on first use.
# Wine stays quiet (WINEDEBUG=-all), leaves the user's menus alone (winemenubuilder off) and never
# offers to install .NET or a browser engine (mscoree, mshtml off). One wineserver is kept running
# per prefix (-p), so that later starts do not wait for Wine's background processes. Wine's
# network view is that of its server and services: a caller that runs the program inside a
# network namespace uses a prefix of its own there (see tests/e2e/test_scan_windows_netns.py).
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
# Tests start in parallel: one of them makes the prefix and starts its server, the others wait.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$loader" wineboot --init </dev/null >/dev/null 2>&1 8>&- || true
  "$server" -w
fi
# A server that this call had to start also needs Wine's services (devices, network): started
# here with no terminal and no pipe of the caller's, so that they never hold a test's output open.
if "$server" -p </dev/null >/dev/null 2>&1 8>&-; then
  "$loader" wineboot </dev/null >/dev/null 2>&1 8>&- || true
fi
flock -u 9
exec 9>&-
exec "$loader" "$@"
