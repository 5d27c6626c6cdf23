#!/usr/bin/env bash
# Runs a Windows test program under Wine with the display at DPI dots per inch:
#
#     run-at-dpi.sh DPI PROGRAM [ARGUMENTS...]
#
# Wine reads the resolution from its registry when a program starts, so the program gets a prefix
# of its own ($QUELLMARK_WINEPREFIX, made on first use by wine-run.sh), where it is set first.
# That prefix's server is stopped afterwards: nothing else uses it.
set -euo pipefail
here="$(cd "$(dirname "$0")/../../.." && pwd)"
dpi="$1"
shift
: "${QUELLMARK_WINEPREFIX:?the prefix for this resolution}"
export QUELLMARK_WINEPREFIX
"$here/scripts/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1
status=0
"$here/scripts/wine-run.sh" "$@" || status=$?
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server="$(command -v wineserver)"
WINEPREFIX="$QUELLMARK_WINEPREFIX" "$server" -k 2>/dev/null || true
exit $status
