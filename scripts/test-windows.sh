#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 and runs the Windows tests under Wine. The
# end-to-end test answers with the Linux build's emulator: run ./scripts/test.sh (or build.sh)
# first. Wine's servers of the test prefixes and the tests' display are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
if [ ! -x build/bin/quellmark-emulator ]; then
  ./scripts/build.sh
fi
cmake --preset windows
cmake --build --preset windows
status=0
ctest --preset windows -j2 || status=$?
# CTest's cleanup ends them; a run cut short may not have.
./scripts/wine-gui-display.sh stop
exit $status
