#!/usr/bin/env bash
# One display for a whole run of the Windows tests that make windows: `start` brings up an Xvfb
# and writes where it is beside the test prefix (build-windows/wine-gui.display), where
# scripts/wine-gui-run.sh finds it and runs each test program on it in turn, with one Wine server
# and, given the tests' desktop keeper, one Wine desktop kept for them all; `stop` ends that
# server, the server of the prefix of the tests without windows (scripts/wine-run.sh) and the
# Xvfb. CTest runs the two as the setup and the cleanup of the tests under Wine (fixture
# wine_session), so a run of a single test starts and ends them too. Without the file, each
# program gets an Xvfb of its own, as when run by hand.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${QUELLMARK_WINEGUIPREFIX:-$here/build-windows/wine-gui}"
record="$prefix.display"
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server="$(command -v wineserver)"

# The recorded Xvfb's process id, if it still runs (a record left by a run that was cut short
# names a process that is gone or, later, another one).
recorded_xvfb() {
  [ -f "$record" ] || return 1
  local pid
  pid="$(sed -n 2p "$record")"
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] && echo "$pid"
}

stop() {
  # The servers first: the desktop process holds a connection to the display.
  WINEPREFIX="$prefix" "$server" -k 2>/dev/null 8>&- || true
  WINEPREFIX="${QUELLMARK_WINEPREFIX:-$here/build-windows/wine}" "$server" -k 2>/dev/null 8>&- || true
  local pid
  if pid="$(recorded_xvfb)"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  rm -f "$record"
}

start() {
  stop
  # Xvfb picks a free display and writes its number to the descriptor it is given. It runs in a
  # session of its own with none of CTest's pipes, so the setup test ends while it goes on.
  local numbers
  numbers="$(mktemp)"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numbers" </dev/null >/dev/null 2>&1 8>&- &
  local pid=$!
  local display=""
  for _ in $(seq 100); do
    display="$(head -n1 "$numbers")"
    [ -n "$display" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numbers"
  if [ -z "$display" ]; then
    kill "$pid" 2>/dev/null || true
    echo "wine-gui-display: Xvfb did not start" >&2
    exit 1
  fi
  printf ':%s\n%s\n' "$display" "$pid" >"$record"
  echo "wine-gui-display: Xvfb :$display (process $pid) for the Windows GUI tests"
  # Wine closes its desktop a second after the last program on it ends, and the next program
  # starts it again, handing it its output, which CTest then waits on until the desktop closes:
  # a program that only holds the desktop keeps it for the run (ended with the server).
  # It says when it holds the desktop (the prefix is made first on a fresh build tree): the tests
  # begin after, and a stop never finds it half started.
  if [ -n "$keeper" ]; then
    local said
    said="$(mktemp)"
    DISPLAY=":$display" QUELLMARK_WINEPREFIX="$prefix" setsid "$here/scripts/wine-run.sh" "$keeper" \
      </dev/null >"$said" 2>/dev/null 8>&- &
    for _ in $(seq 900); do
      grep -q ready "$said" && break
      sleep 0.1
    done
    if ! grep -q ready "$said"; then
      rm -f "$said"
      stop
      echo "wine-gui-display: the desktop keeper did not start" >&2
      exit 1
    fi
    rm -f "$said"
  fi
}

# Runs on the prefix take turns (scripts/wine-gui-run.sh): the display changes between two runs.
mkdir -p "$(dirname "$prefix")"
exec 8>"$prefix.gui-lock"
flock 8
keeper="${2:-}"
case "${1:-}" in
start) start ;;
stop) stop ;;
*)
  echo "usage: $0 start [DESKTOP-KEEPER.exe] | stop" >&2
  exit 2
  ;;
esac
