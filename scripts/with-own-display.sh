#!/usr/bin/env bash
# Runs a command on an X display of its own: a private Xvfb, its number chosen by the server
# itself (-displayfd), so tests started in parallel never race for one. Windows tests that make
# windows run through it under Wine, which needs a display for any window, shown or not:
#
#     scripts/with-own-display.sh scripts/wine-run.sh build-windows/bin/tests_platform_menu.exe
set -euo pipefail
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$number_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "with-own-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number_file" ] || { echo "with-own-display: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number_file")"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit $status
