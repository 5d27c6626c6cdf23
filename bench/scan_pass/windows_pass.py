#!/usr/bin/env python3
"""The wall time of one pass of quellmark-scan.exe under Wine beside the Linux quellmark-scan, over
silent veth adapters in a namespace: ./bench/scan_pass/windows_pass.py HOST_NS RUNS ADAPTER...

Whole processes are timed, start-up included, and printed as the median of RUNS with the ratio to
the pass's 1-second reply wait; the time Wine takes to start and end a process (a run with
--version) is printed beside it. run.sh calls it inside the namespaces it
makes; the Wine server of the measurement runs in HOST_NS with a prefix of its own.
"""

import os
import pathlib
import statistics
import subprocess
import sys
import time

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
from wine_prefix import NamespacePrefix  # noqa: E402


def median_seconds(run, runs):
    run()  # the first start fills caches
    times = []
    for _ in range(runs):
        start = time.monotonic()
        run()
        times.append(time.monotonic() - start)
    return statistics.median(times), min(times), max(times)


def main():
    host, runs, adapters = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    linux_scan = pathlib.Path(os.environ.get("QUELLMARK_BIN_DIR", REPO / "build" / "bin")) / "quellmark-scan"
    windows_scan = pathlib.Path(os.environ.get("QUELLMARK_WINDOWS_BIN_DIR", REPO / "build-windows" / "bin")) / \
        "quellmark-scan.exe"
    args = [a for name in adapters for a in ("--interface", name)]
    wine = NamespacePrefix(host)
    try:
        linux = median_seconds(lambda: subprocess.run(["ip", "netns", "exec", host, str(linux_scan)] + args,
                                                      capture_output=True, check=True), runs)
        windows = median_seconds(lambda: wine.run(windows_scan, *args), runs)
        # Wine's start and end of a process alone, to tell the pass from them.
        startup = median_seconds(lambda: wine.run(windows_scan, "--version"), runs)
    finally:
        wine.close()
    for name, (med, low, high) in (("linux quellmark-scan", linux), ("quellmark-scan.exe under Wine", windows)):
        print(f"{name:32} {len(adapters):2} silent adapter(s): {med:.3f} s median ({low:.3f}..{high:.3f}),"
              f" {med:.2f} x the 1 s wait")
    print(f"  Windows / Linux: {windows[0] / linux[0]:.2f}; a start of quellmark-scan.exe --version under Wine alone:"
          f" {startup[0]:.3f} s, so the pass itself takes about {windows[0] - startup[0]:.3f} s")


if __name__ == "__main__":
    main()
