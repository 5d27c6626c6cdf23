#!/usr/bin/env bash
# Builds the Windows programs with MinGW-w64 and runs the Windows tests under Wine. The
# end-to-end test answers with the Linux build's emulator: run ./scripts/test.sh (or build.sh)
# first. Wine's server of the test prefix is stopped at the end.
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
WINEPREFIX="$PWD/build-windows/wine" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
exit $status
