#!/usr/bin/env bash
# Runs a Windows program that makes windows under Wine: scripts/wine-run.sh with a display. With
# DISPLAY set it is that display's; without one the program gets an Xvfb of its own. Such runs use
# a Wine prefix of their own (build-windows/wine-gui) and take turns on it: Wine's desktop process
# stays with the display it started on, so the prefix's server is ended after each run on a
# private Xvfb, before that display goes. QUELLMARK_WINE_DPI=N runs on a prefix of its own whose
# screen has N dots per inch (192: 200 %).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dpi="${QUELLMARK_WINE_DPI:-}"
export QUELLMARK_WINEPREFIX="${QUELLMARK_WINEGUIPREFIX:-$here/build-windows/wine-gui${dpi:+-dpi$dpi}}"
mkdir -p "$(dirname "$QUELLMARK_WINEPREFIX")"
exec 8>"$QUELLMARK_WINEPREFIX.gui-lock"
flock 8
if [ -n "$dpi" ] && [ ! -f "$QUELLMARK_WINEPREFIX.dpi-$dpi" ]; then
  "$here/scripts/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  touch "$QUELLMARK_WINEPREFIX.dpi-$dpi"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$here/scripts/wine-run.sh" "$@"
fi
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server="$(command -v wineserver)"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$here/scripts/wine-run.sh" "$@" || status=$?
WINEPREFIX="$QUELLMARK_WINEPREFIX" "$server" -k 2>/dev/null || true
exit "$status"
