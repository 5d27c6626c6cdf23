#!/usr/bin/env python3
"""Start-up time, resident memory and idle CPU of quellmark, side by side with a bare Qt window
program (bench_gui_bare_window), in one run on a private Xvfb + openbox desktop, inside a network
namespace holding only loopback (quellmark probes lo; nobody answers, so its first pass is the
probe plus one reply wait of 1 s, which is taken off its start-up time).

  python3 bench/gui/measure_desktop.py [--runs N] [--idle-seconds S]

Prints one line per figure and the ratios the program is held to.
"""

import argparse
import pathlib
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e_gui"))

import desktop_session as ds  # noqa: E402

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])

BARE = ds.BIN_DIR / "bench_gui_bare_window"
REPLY_WAIT = 1.0


def wait_shown(desktop, title, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=desktop.env,
                                capture_output=True)
        if result.returncode == 0 and result.stdout.strip():
            return time.monotonic()
        time.sleep(0.002)
    raise RuntimeError(f"{title}: no window")


def start_once(desktop, argv, title, watcher=None):
    """The process, then seconds from start to its window mapped (or seen visible, without a
    watcher or when the watcher saw nothing)."""
    seen = len(watcher.maps) if watcher else 0
    start = time.monotonic()
    process = subprocess.Popen(argv, env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = wait_shown(desktop, title)
    time.sleep(0.05)
    mapped = watcher.first_after(seen) if watcher else None
    return process, (mapped or shown) - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=60)
    args = parser.parse_args()
    ds.require_tools()
    if not BARE.exists():
        print(f"{BARE} is missing", file=sys.stderr)
        return ds.SKIP_EXIT

    desktop = ds.Desktop(tray=True)
    try:
        programs = {
            "bare window": ([str(BARE)], "Bare Window", 0.0),
            "quellmark": ([str(ds.QUELLMARK), "--interface", "lo"], "Quellmark", REPLY_WAIT),
        }
        startup = {}
        resident = {}
        mapped = {}
        watcher = ds.MapWatcher(desktop)
        for name, (argv, title, scan) in programs.items():
            times = []
            rss = []
            for _ in range(args.runs):
                process, elapsed = start_once(desktop, argv, title, watcher)
                time.sleep(2)
                rss.append(ds.resident_kib(process.pid))
                ds.stop_process(process)
                times.append(elapsed - scan)
                time.sleep(0.3)
            startup[name] = statistics.median(times)
            mapped[name] = startup[name] + scan
            resident[name] = statistics.median(rss)
            print(f"{name}: start to window mapped {mapped[name] * 1000:.0f} ms, "
                  f"{startup[name] * 1000:.0f} ms less the 1 s reply wait of the first pass (median of {args.runs}"
                  f"); resident {resident[name]} KiB" if scan else
                  f"{name}: start to window mapped {startup[name] * 1000:.0f} ms (median of {args.runs}); "
                  f"resident {resident[name]} KiB")
        watcher.close()

        ratio = startup["quellmark"] / startup["bare window"]
        print(f"start-up ratio, less the reply wait: {ratio:.2f} (at most 1.3); window mapped "
              f"{mapped['quellmark'] * 1000:.0f} ms after start (at most 1030 ms with one silent adapter)")
        memory = resident["quellmark"] / resident["bare window"]
        print(f"resident memory ratio: {memory:.3f} ({resident['quellmark']} KiB against "
              f"{resident['bare window']} KiB; at most 1.3, that is {1.3 * resident['bare window']:.0f} KiB)")

        process, _ = start_once(desktop, programs["quellmark"][0], "Quellmark")
        desktop.move_pointer(2, ds.SCREEN_HEIGHT - 2)
        time.sleep(2)
        before = ds.cpu_seconds(process.pid)
        time.sleep(args.idle_seconds)
        used = ds.cpu_seconds(process.pid) - before
        ds.stop_process(process)
        print(f"idle CPU over {args.idle_seconds:.0f} s, window shown, pointer away: {used:.2f} s = "
              f"{100 * used / args.idle_seconds:.3f} % of one core (at most 0.1 %)")
    finally:
        desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
