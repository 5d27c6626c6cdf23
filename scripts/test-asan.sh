#!/usr/bin/env bash
# Builds the asan preset (Debug, ASan and UBSan) and runs every test under it with leak detection
# on. Leaks that are not this project's are listed in tests/lsan-suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan
cmake --build --preset asan
ctest --preset asan -j2
