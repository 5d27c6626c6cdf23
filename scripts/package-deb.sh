#!/usr/bin/env bash
# Builds the release tree and the Debian package from it: build/quellmark_VERSION_ARCH.deb.
# Install it with `sudo apt install ./build/quellmark_*.deb`. When lintian is there, it checks the
# package on the way out.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
rm -f build/quellmark_*.deb
cpack -G DEB --config build/CPackConfig.cmake -B build
deb=$(ls build/quellmark_*.deb)
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb"
fi
echo "package: $deb ($(stat -c %s "$deb") bytes)"
