#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (sanitizers on) and runs each for the given seconds,
# starting from its seed corpus in tests/fuzz/corpus/NAME (without the fuzz- prefix) when there is
# one. The seeds are copied to a scratch corpus, so a run never changes the tree. The last lines of
# each run give its figures: executions, coverage (cov) and features (ft).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
targets=(build-fuzz/bin/fuzz-*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets built yet"
  exit 0
fi
summary=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=$(mktemp -d)
  seeds=tests/fuzz/corpus/${name#fuzz-}
  if [ -d "$seeds" ]; then
    cp -r "$seeds"/. "$corpus"/
  fi
  log=$(mktemp)
  echo "fuzz: $name for ${seconds}s"
  status=0
  "$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|ERROR|SUMMARY' "$log" || true
  if [ "$status" -ne 0 ]; then
    cat "$log"
    rm -rf "$corpus" "$log"
    echo "fuzz: $name failed"
    exit "$status"
  fi
  summary+=("$name: $(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -n 1)")
  rm -rf "$corpus" "$log"
done
printf 'fuzz: %s\n' "${summary[@]}"
