#!/usr/bin/env python3
"""quellmark on Wayland: sway's headless backend in a runtime dir of its own, against
quellmark-emulator on loopback, inside a network namespace of its own, as a plain user. The window
comes up after the first pass, floating (its fixed size tells the tiling compositor not to tile
it), at its own size, with one row for each device; on an output at scale 2 it comes up at the
same logical size, its text drawn at the output's resolution.

The headless compositor has no input devices, so pointer input (hover, connect, the tray menu) is
left to the X11 tests.

Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build/screenshots).
"""

import os
import pathlib
import subprocess
import sys
import time
import unittest

import desktop_session as ds

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])

import wayland_session as ws  # noqa: E402

ws.enter_as_plain_user([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])
ws.require_tools()

from quellmark_e2e import Emulator, config_line  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build" / "screenshots"))
TITLE = "Quellmark"
WIDTH, HEIGHT = 665, 520
ROW_LEFT, ROWS_TOP, ROW_HEIGHT = 43, 130, 34

DEVICES = [
    ("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"),
    ("192.0.2.21", "02-51-4D-00-00-21", "QM-500W", "Study, upstairs"),
    ("192.0.2.22", "02-51-4D-00-00-22", "QM-1200 AV", "Garage workshop"),
]


def region_mean(image, x, y, width, height):
    out = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-colorspace",
                          "Gray", "-format", "%[fx:mean]", "info:"], capture_output=True, text=True,
                         check=True).stdout.strip()
    return float(out)


class GuiWayland(unittest.TestCase):
    def setUp(self):
        self.emulator = Emulator("--listen", "127.255.255.255", "--quiet",
                                 config_text="".join(config_line(*d) for d in DEVICES))
        self.addCleanup(self.emulator.stop)

    def run_on(self, scale):
        desktop = ws.WaylandDesktop(scale=scale)
        self.addCleanup(desktop.close)
        program = desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        node, floating = desktop.wait_window(TITLE)
        self.assertIsNotNone(node, f"no window at scale {scale}")
        self.assertTrue(self.emulator.probes(), "the window came before any probe")
        time.sleep(1)
        node, floating = desktop.find_window(TITLE)
        self.assertTrue(floating, "the compositor tiled the fixed-size window")
        rect = node["rect"]
        self.assertEqual((rect["width"], rect["height"]), (WIDTH, HEIGHT))
        shot = desktop.screenshot(SHOTS / f"wayland-{scale}x.png")

        def text_area(row):
            x = round((rect["x"] + ROW_LEFT + 5) * scale)
            y = round((rect["y"] + ROWS_TOP + ROW_HEIGHT * row + 10) * scale)
            return region_mean(shot, x, y, round(470 * scale), round(20 * scale))

        empty = text_area(3)
        for row in range(3):
            self.assertLess(text_area(row), empty - 0.02, f"row {row} shows no text at scale {scale}")
        program.terminate()
        program.wait(timeout=20)
        return shot, rect

    def test_the_window_floats_and_lists_the_devices(self):
        self.run_on(1)

    def test_a_dense_output_gets_the_same_window_at_its_resolution(self):
        shot, rect = self.run_on(2)
        identify = subprocess.run(["identify", "-format", "%w %h", str(shot)], capture_output=True, text=True,
                                  check=True).stdout
        self.assertEqual(identify.split(), ["1600", "1200"])  # the output's pixels: 800 x 600 logical


if __name__ == "__main__":
    unittest.main()
