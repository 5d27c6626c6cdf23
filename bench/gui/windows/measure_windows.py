#!/usr/bin/env python3
"""Start-up time and private memory of quellmark.exe under Wine, side by side with a bare Win32
dialog (bench_bare_dialog.exe, the same size, centred) under the same Wine, in one run, on a
private Xvfb + openbox desktop. quellmark.exe probes one adapter of its own, a veth into a network
namespace where nothing answers, so its first pass is the probe plus one reply wait of 1 s, which
is taken off its start-up time.

  sudo python3 bench/gui/windows/measure_windows.py [--runs N]

Needs root (namespaces), Wine, Xvfb, openbox, xev, and the Windows build (build-windows/bin, or
QUELLMARK_WINDOWS_BIN_DIR). Prints one line per figure and the ratios the program is held to.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e_gui"))
sys.path.insert(0, str(REPO / "tests" / "e2e"))

import desktop_session as ds  # noqa: E402
from quellmark_e2e import add_namespaces, delete_namespaces, veth_link  # noqa: E402
from wine_prefix import NamespacePrefix  # noqa: E402

WINDOWS_BIN = pathlib.Path(os.environ.get("QUELLMARK_WINDOWS_BIN_DIR", REPO / "build-windows" / "bin"))
QUELLMARK = WINDOWS_BIN / "quellmark.exe"
BARE = WINDOWS_BIN / "bench_bare_dialog.exe"
REPLY_WAIT = 1.0
TITLE, BARE_TITLE = "Quellmark", "Bare Dialog"
RUN = f"qmbench-{os.getpid()}-"
HOST, NET = RUN + "h", RUN + "d"


def private_kib(name):
    """Private memory (clean + dirty) of the Wine process running the program called name."""
    pids = subprocess.run(["pgrep", "-x", name[:15]], capture_output=True, text=True).stdout.split()
    if not pids:
        raise RuntimeError(f"{name}: no process")
    total = 0
    for line in pathlib.Path(f"/proc/{pids[0]}/smaps_rollup").read_text().splitlines():
        if line.startswith(("Private_Clean:", "Private_Dirty:")):
            total += int(line.split()[1])
    return total


def window_shown(desktop, title):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=desktop.env,
                            capture_output=True)
    return result.returncode == 0 and result.stdout.strip()


def one_start(wine, desktop, program, title, *args):
    """Seconds from the start until the window titled title is shown, and the private memory once
    it idles."""
    started = time.monotonic()
    process = wine.start(program, *args)
    try:
        deadline = started + 60
        while not window_shown(desktop, title):
            if time.monotonic() > deadline or process.poll() is not None:
                raise RuntimeError(f"{program.name}: no window")
            time.sleep(0.002)
        shown = time.monotonic() - started
        time.sleep(2.0)
        memory = private_kib(program.name)
    finally:
        process.kill()
        process.wait()
        time.sleep(0.5)
    return shown, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    if os.getuid() != 0:
        print("needs root (network namespaces)", file=sys.stderr)
        return 1
    add_namespaces(HOST, NET)
    desktop = None
    wine = None
    try:
        veth_link(HOST, "qmb0", NET, "10.213.1.1", "10.213.1.2")
        desktop = ds.Desktop(tray=False)
        wine = NamespacePrefix(HOST)
        wine.env.update({key: desktop.env[key] for key in ("DISPLAY", "PATH", "XDG_RUNTIME_DIR")})
        # Warm-up: Wine's server, its services and the program files in the page cache.
        one_start(wine, desktop, BARE, BARE_TITLE)
        one_start(wine, desktop, QUELLMARK, TITLE, "--interface", "qmb0")
        figures = {"bare": [], "quellmark": []}
        for _ in range(options.runs):
            figures["bare"].append(one_start(wine, desktop, BARE, BARE_TITLE))
            figures["quellmark"].append(one_start(wine, desktop, QUELLMARK, TITLE, "--interface", "qmb0"))
    finally:
        if wine is not None:
            wine.close()
        if desktop is not None:
            desktop.close()
        delete_namespaces(HOST, NET)

    bare_time = statistics.median(t for t, _ in figures["bare"])
    quellmark_time = statistics.median(t for t, _ in figures["quellmark"])
    bare_memory = statistics.median(m for _, m in figures["bare"])
    quellmark_memory = statistics.median(m for _, m in figures["quellmark"])
    print(f"bare dialog mapped after        {bare_time * 1000:8.0f} ms (median of {options.runs})")
    print(f"quellmark.exe mapped after      {quellmark_time * 1000:8.0f} ms, "
          f"{(quellmark_time - REPLY_WAIT) * 1000:.0f} ms without the {REPLY_WAIT:.0f} s reply wait")
    print(f"start-up ratio (less the wait)  {(quellmark_time - REPLY_WAIT) / bare_time:8.2f} x   (held to 1.1 x)")
    print(f"bare dialog private memory      {bare_memory:8d} KiB")
    print(f"quellmark.exe private memory    {quellmark_memory:8d} KiB")
    print(f"private memory ratio            {quellmark_memory / bare_memory:8.2f} x   (aim: 1.3 x)")
    print(f"quellmark.exe size              {QUELLMARK.stat().st_size:8d} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
