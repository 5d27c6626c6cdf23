#!/usr/bin/env python3
"""Start-up time and private memory of quellmark.exe under Wine, side by side with a bare Win32
dialog (bench_bare_dialog.exe, the same size, centred) under the same Wine, in one run, on a
private Xvfb + openbox desktop. quellmark.exe probes one adapter of its own, a veth into a network
namespace where nothing answers, so its first pass is the probe plus one reply wait of 1 s, which
is taken off its start-up time.

  sudo python3 bench/gui/windows/measure_windows.py [--runs N]

Needs root (namespaces), Wine, Xvfb, openbox, xev, and the Windows build (build-windows/bin, or
QUELLMARK_WINDOWS_BIN_DIR). Prints one line per figure (median, min and max of the runs), the
ratios the program is held to, the load average around the runs (the figures move with it), and
what the private memory is made of: per mapping kind, the program's KiB beside the dialog's.
"""

import argparse
import collections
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


def image_range(program):
    """The addresses a program's own image takes when it loads where it asks to: its preferred base
    and size, from its PE header."""
    data = program.read_bytes()[:4096]
    header = int.from_bytes(data[0x3C:0x40], "little")
    optional = header + 24
    if data[optional:optional + 2] != b"\x0b\x02":  # PE32+
        return 0, 0
    base = int.from_bytes(data[optional + 24:optional + 32], "little")
    return base, base + int.from_bytes(data[optional + 56:optional + 60], "little")


def private_kib(name, netns, image=(0, 0)):
    """Private memory (clean + dirty) of the Wine process running the program called name, in all
    and per mapping kind: "anonymous" (Windows heaps, thread stacks, DIB sections, program images
    Wine copies), "[heap]" (the heap of Wine's Unix side: X11, fonts) or the mapped file's name;
    and the dirty part alone; and the dirty part that is the program's own image (image=(start,
    end)). A DLL's clean pages count as private when no other process maps them; on Windows such
    image pages are shareable and not in the private working set, so the dirty figure is the
    nearer one to Windows' own. Nearer still without the program's image: Wine copies the
    sections of an image whose file alignment is below a page into private memory, where Windows
    maps them from the file, shared."""
    # Only the one in our namespace: other Wine sessions on the machine may run the same program.
    ours = set(subprocess.run(["ip", "netns", "pids", netns], capture_output=True, text=True).stdout.split())
    pids = [pid for pid in subprocess.run(["pgrep", "-x", name[:15]], capture_output=True, text=True).stdout.split()
            if pid in ours]
    if not pids:
        raise RuntimeError(f"{name}: no process")
    kinds = collections.Counter()
    dirty = 0
    image_dirty = 0
    kind = None
    in_image = False
    for line in pathlib.Path(f"/proc/{pids[0]}/smaps").read_text().splitlines():
        fields = line.split()
        if fields and "-" in fields[0] and ":" not in fields[0]:
            kind = pathlib.Path(fields[5]).name if len(fields) > 5 else "anonymous"
            start = int(fields[0].split("-")[0], 16)
            in_image = image[0] <= start < image[1]
        elif line.startswith(("Private_Clean:", "Private_Dirty:")):
            kinds[kind] += int(fields[1])
            if line.startswith("Private_Dirty:"):
                dirty += int(fields[1])
                if in_image:
                    image_dirty += int(fields[1])
    return sum(kinds.values()), kinds, dirty, image_dirty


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
                process.kill()
                _, errors = process.communicate()
                raise RuntimeError(f"{program.name}: no window (exit {process.returncode}): "
                                   f"{errors.decode(errors='replace')[-2000:]}")
            time.sleep(0.002)
        shown = time.monotonic() - started
        time.sleep(2.0)
        memory, kinds, dirty, image_dirty = private_kib(program.name, wine.netns, image_range(program))
    finally:
        process.kill()
        process.wait()
        time.sleep(0.5)
    return shown, memory, kinds, dirty, image_dirty


def spread(values, unit, scale=1):
    values = [v * scale for v in values]
    return (f"{statistics.median(values):8.0f} {unit} (median of {len(values)}; "
            f"min {min(values):.0f}, max {max(values):.0f})")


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
        load_before = os.getloadavg()[0]
        for _ in range(options.runs):
            figures["bare"].append(one_start(wine, desktop, BARE, BARE_TITLE))
            figures["quellmark"].append(one_start(wine, desktop, QUELLMARK, TITLE, "--interface", "qmb0"))
        load_after = os.getloadavg()[0]
    finally:
        if wine is not None:
            wine.close()
        if desktop is not None:
            desktop.close()
        delete_namespaces(HOST, NET)

    bare_times = [t for t, *_ in figures["bare"]]
    quellmark_times = [t for t, *_ in figures["quellmark"]]
    bare_time = statistics.median(bare_times)
    quellmark_time = statistics.median(quellmark_times)
    bare_memory = statistics.median(m for _, m, *_ in figures["bare"])
    quellmark_memory = statistics.median(m for _, m, *_ in figures["quellmark"])
    print(f"load average (1 min)            {load_before:8.2f} before the runs, {load_after:.2f} after")
    print(f"bare dialog mapped after        {spread(bare_times, 'ms', 1000)}")
    print(f"quellmark.exe mapped after      {spread(quellmark_times, 'ms', 1000)}, "
          f"{(quellmark_time - REPLY_WAIT) * 1000:.0f} ms without the {REPLY_WAIT:.0f} s reply wait")
    print(f"start-up ratio (less the wait)  {(quellmark_time - REPLY_WAIT) / bare_time:8.2f} x   (held to 1.1 x)")
    print(f"bare dialog private memory      {spread([m for _, m, *_ in figures['bare']], 'KiB')}")
    print(f"quellmark.exe private memory    {spread([m for _, m, *_ in figures['quellmark']], 'KiB')}")
    print(f"private memory ratio            {quellmark_memory / bare_memory:8.2f} x   (aim: 1.3 x)")
    bare_dirty = statistics.median(d for *_, d, _ in figures["bare"])
    quellmark_dirty = statistics.median(d for *_, d, _ in figures["quellmark"])
    bare_image = statistics.median(i for *_, i in figures["bare"])
    quellmark_image = statistics.median(i for *_, i in figures["quellmark"])
    print(f"private dirty memory            {quellmark_dirty:8.0f} KiB against {bare_dirty:.0f} KiB: "
          f"{quellmark_dirty / bare_dirty:.2f} x   (no clean DLL pages)")
    print(f"  without the program's image   {quellmark_dirty - quellmark_image:8.0f} KiB against "
          f"{bare_dirty - bare_image:.0f} KiB: {(quellmark_dirty - quellmark_image) / (bare_dirty - bare_image):.2f} x   "
          f"(Wine copied {quellmark_image:.0f} and {bare_image:.0f} KiB of them)")
    print(f"quellmark.exe size              {QUELLMARK.stat().st_size:8d} bytes")
    # Per mapping kind, medians over the runs, the largest differences first.
    kinds = {name: collections.Counter() for name in figures}
    for name, runs in figures.items():
        for kind in {k for _, _, per_kind, *_ in runs for k in per_kind}:
            kinds[name][kind] = statistics.median(per_kind[kind] for _, _, per_kind, *_ in runs)
    differences = sorted(set(kinds["bare"]) | set(kinds["quellmark"]),
                         key=lambda kind: kinds["bare"][kind] - kinds["quellmark"][kind])
    print("private memory by mapping       quellmark.exe  bare dialog  (KiB, medians)")
    for kind in differences[:12]:
        print(f"  {kind:30.30s} {kinds['quellmark'][kind]:10.0f} {kinds['bare'][kind]:12.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
