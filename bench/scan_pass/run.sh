#!/usr/bin/env bash
# Runs the scan-pass benchmark: ./bench/scan_pass/run.sh [RUNS] [BUILD_DIR]
#
# Over lo: inside a private network namespace (unshare -rn, loopback only) when the kernel allows
# it, else on this machine's loopback. Then, as root only, over 1, 2, 5 and 10 silent adapters:
# veth pairs whose host ends live in a namespace made here (the other ends in a second one, where
# nothing answers); the namespaces carry this script's pid and are deleted at the end. Nothing
# is probed outside them.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}
bench=${2:-build}/bin/bench_scan_pass
if [ ! -x "$bench" ]; then
    echo "bench: $bench is missing; build it: cmake --build ${2:-build} --target bench_scan_pass" >&2
    exit 1
fi
if unshare -rn true 2>/dev/null; then
    unshare -rn sh -c 'ip link set lo up && exec "$0" "$1"' "$bench" "$runs"
else
    echo "bench: no private namespace (unshare -rn unavailable); running on this machine's loopback" >&2
    "$bench" "$runs"
fi

if [ "$(id -u)" != 0 ]; then
    echo "silent adapters: skipped (making veth pairs in namespaces needs root)"
    exit 0
fi
host=qm9-bench-$$-h
peer=qm9-bench-$$-p
cleanup() { ip netns del "$host" 2>/dev/null || true; ip netns del "$peer" 2>/dev/null || true; }
trap cleanup EXIT
ip netns add "$host"
ip netns add "$peer"
names=()
for i in $(seq 0 9); do
    ip -n "$host" link add "qmv$i" type veth peer name "eth$i" netns "$peer"
    ip -n "$host" addr add "10.210.$i.1/24" dev "qmv$i"
    ip -n "$host" link set "qmv$i" up
    ip -n "$peer" link set "eth$i" up
    names+=("qmv$i")
done
echo "scan pass over silent veth adapters, $runs runs each"
for n in 1 2 5 10; do
    list=$(IFS=,; echo "${names[*]:0:$n}")
    ip netns exec "$host" "$bench" --silent "$list" "$runs"
done

# The Windows program under Wine beside the Linux one, whole processes, over the same adapters.
if [ -f build-windows/bin/quellmark-scan.exe ] && [ -x /usr/lib/wine/wine64 ]; then
    echo "whole quellmark-scan processes, Linux and Windows under Wine, $runs runs each"
    for n in 1 5; do
        python3 bench/scan_pass/windows_pass.py "$host" "$runs" "${names[@]:0:$n}"
    done
fi
