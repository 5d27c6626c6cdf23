#!/usr/bin/env bash
# Runs a Windows program that makes windows under Wine: scripts/wine-run.sh with a display. With
# DISPLAY set it is that display's. Without one, the program runs on the display that
# scripts/wine-gui-display.sh started for the test run, if there is one (build-windows/wine-gui.display),
# whose Wine server is kept from one program to the next; else it gets an Xvfb of its own, and the
# prefix's server is ended after the run, before that display goes (Wine's desktop process stays
# with the display it started on). Such runs use a Wine prefix of their own (build-windows/wine-gui)
# and take turns on it. QUELLMARK_WINE_DPI=N runs on a prefix of its own whose screen has N dots
# per inch (192: 200 %), always on an Xvfb of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dpi="${QUELLMARK_WINE_DPI:-}"
export QUELLMARK_WINEPREFIX="${QUELLMARK_WINEGUIPREFIX:-$here/build-windows/wine-gui${dpi:+-dpi$dpi}}"
mkdir -p "$(dirname "$QUELLMARK_WINEPREFIX")"
exec 8>"$QUELLMARK_WINEPREFIX.gui-lock"
flock 8
# These displays have no window manager. Wine would wait for one at every top-level window it
# hides or destroys, 2 s each time; unmanaged, Wine places and activates the windows itself.
if [ ! -f "$QUELLMARK_WINEPREFIX.unmanaged" ]; then
  "$here/scripts/wine-run.sh" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1 8>&-
  touch "$QUELLMARK_WINEPREFIX.unmanaged"
fi
if [ -n "$dpi" ] && [ ! -f "$QUELLMARK_WINEPREFIX.dpi-$dpi" ]; then
  "$here/scripts/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1 8>&-
  touch "$QUELLMARK_WINEPREFIX.dpi-$dpi"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$here/scripts/wine-run.sh" "$@"
fi
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server="$(command -v wineserver)"
record="$QUELLMARK_WINEPREFIX.display"
if [ -z "$dpi" ] && [ -f "$record" ]; then
  shared="$(sed -n 1p "$record")"
  pid="$(sed -n 2p "$record")"
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then
    DISPLAY="$shared" exec "$here/scripts/wine-run.sh" "$@"
  fi
fi
# A server left from a shared display that has gone would put the windows there.
WINEPREFIX="$QUELLMARK_WINEPREFIX" "$server" -k 2>/dev/null 8>&- || true
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$here/scripts/wine-run.sh" "$@" || status=$?
WINEPREFIX="$QUELLMARK_WINEPREFIX" "$server" -k 2>/dev/null || true
exit "$status"
