#!/usr/bin/env python3
"""What a pointer resting on a device row costs quellmark, and what a dense screen costs in memory,
on a private Xvfb + openbox desktop inside a network namespace holding only loopback, against
quellmark-emulator answering on lo.

  python3 bench/gui/measure_hover.py [--rest-seconds S] [--scales 1,2]

For each scale factor: resident memory with the window shown, then the CPU time and the wakeups
(context switches of all threads) while the pointer rests on a lit row.
"""

import argparse
import pathlib
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "e2e_gui"))

import desktop_session as ds  # noqa: E402

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])

from quellmark_e2e import Emulator, config_line  # noqa: E402

ROW_LEFT, ROWS_TOP, ROW_HEIGHT = 43, 130, 34


def switches(pid):
    total = 0
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        for line in (task / "status").read_text().splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def measure(scale, rest):
    desktop = ds.Desktop(tray=False, screen=(2048, 1536))
    emulator = Emulator("--listen", "127.255.255.255", "--quiet",
                        config_text=config_line("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"))
    try:
        desktop.env["QT_SCALE_FACTOR"] = str(scale)
        program = desktop.start_quellmark()
        window = desktop.wait_window("Quellmark")
        if window is None:
            raise RuntimeError("no window")
        time.sleep(1.5)
        x, y, _, _ = desktop.geometry(window)
        rss = ds.resident_kib(program.pid)
        # Onto the first row, a little movement as a hand makes, then rest.
        px, py = x + int((ROW_LEFT + 200) * scale), y + int((ROWS_TOP + 17) * scale)
        desktop.move_pointer(px, py)
        time.sleep(0.1)
        desktop.move_pointer(px + 1, py + 1)
        time.sleep(1)
        cpu_before, switches_before = ds.cpu_seconds(program.pid), switches(program.pid)
        time.sleep(rest)
        cpu = ds.cpu_seconds(program.pid) - cpu_before
        wakeups = switches(program.pid) - switches_before
        lit_rss = ds.resident_kib(program.pid)
        ds.stop_process(program)
        print(f"scale {scale}: resident {rss} KiB with the window shown, {lit_rss} KiB after hovering; "
              f"pointer resting on a row for {rest:.0f} s: {cpu:.2f} s CPU = {100 * cpu / rest:.3f} % of one core "
              f"(at most 0.1 %), {wakeups / rest:.1f} wakeups/s")
    finally:
        emulator.stop()
        desktop.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rest-seconds", type=float, default=5)
    parser.add_argument("--scales", default="1,2")
    args = parser.parse_args()
    ds.require_tools()
    for scale in args.scales.split(","):
        measure(float(scale), args.rest_seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
