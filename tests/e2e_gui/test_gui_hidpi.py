#!/usr/bin/env python3
"""quellmark on a dense screen (Xvfb, Qt's scale factor 2 and 1.5), against quellmark-emulator on
loopback, inside a network namespace of its own.

The measure of sharpness: the window at 2x is compared with its own 1x screenshot enlarged by pixel
doubling (each pixel a 2 x 2 block), pixel by pixel, with ImageMagick's absolute error count. A
window that only pixel-doubles a 1x picture differs from that enlargement in a few thousand pixels
(the screen's own edges); drawn at device resolution, every glyph edge and every picture edge
differs. Counted over the whole window and over the text of the first row.

It also checks what the window tells the window manager: its size is fixed (WM_NORMAL_HINTS with
minimum = maximum), so tiling window managers float it.

Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build/screenshots): hidpi-1x.png,
hidpi-2x.png, hidpi-1.5x.png.
"""

import os
import pathlib
import subprocess
import sys
import time
import unittest

import desktop_session as ds

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])
ds.require_tools()

from quellmark_e2e import Emulator, config_line  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build" / "screenshots"))
TITLE = "Quellmark"
WIDTH, HEIGHT = 665, 520
ROW_TEXT = (43 + 5, 130 + 8, 470, 20)  # the first row's labels, window coordinates at 1x

DEVICES = [
    ("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"),
    ("192.0.2.21", "02-51-4D-00-00-21", "QM-1200 AV", "Study, upstairs"),
]


def image_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                         check=True).stdout
    return tuple(int(v) for v in out.split())


class HiDpi(unittest.TestCase):
    def setUp(self):
        self.desktop = ds.Desktop(tray=False, screen=(2048, 1536))
        self.addCleanup(self.desktop.close)
        self.emulator = Emulator("--listen", "127.255.255.255", "--quiet",
                                 config_text="".join(config_line(*d) for d in DEVICES))
        self.addCleanup(self.emulator.stop)

    def shoot(self, scale, name):
        d = self.desktop
        d.env["QT_SCALE_FACTOR"] = str(scale)
        d.move_pointer(2, 1530)
        program = d.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = d.wait_window(TITLE)
        self.assertIsNotNone(window, f"no window at scale {scale}")
        time.sleep(1)
        path = SHOTS / name
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-display", d.display, "-window", window, str(path)], env=d.env, check=True,
                       timeout=30)
        hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], env=d.env, capture_output=True,
                               text=True).stdout
        program.terminate()
        program.wait(timeout=20)
        return path, hints

    def test_the_window_is_drawn_at_the_screens_resolution(self):
        one, hints = self.shoot(1, "hidpi-1x.png")
        w, h = WIDTH, HEIGHT
        self.assertEqual(image_size(one), (w, h))
        self.assertIn(f"program specified minimum size: {w} by {h}", hints)
        self.assertIn(f"program specified maximum size: {w} by {h}", hints)

        two, hints = self.shoot(2, "hidpi-2x.png")
        self.assertEqual(image_size(two), (2 * w, 2 * h))
        self.assertIn(f"program specified minimum size: {2 * w} by {2 * h}", hints)
        self.assertIn(f"program specified maximum size: {2 * w} by {2 * h}", hints)

        doubled = SHOTS / "hidpi-1x-doubled.png"
        subprocess.run(["convert", str(one), "-sample", "200%", str(doubled)], check=True)
        whole = ds.differing_pixels(two, doubled)
        x, y, cw, ch = ROW_TEXT
        text = ds.differing_pixels(two, doubled, (2 * x, 2 * y, 2 * cw, 2 * ch))
        print(f"2x against the 1x window doubled: {whole} of {4 * w * h} pixels differ; "
              f"in the first row's text {text} of {4 * cw * ch}", file=sys.stderr)
        # Pixel doubling gives a few thousand (the window's rounded corners); drawing at device
        # resolution far more, and a good part of them along the text.
        self.assertGreater(whole, 100_000, "the 2x window is the 1x window enlarged")
        self.assertGreater(text, 1_500, "the 2x text is the 1x text enlarged")

        # A fractional ratio: the window comes up at the right size (the pixels are looked at by eye).
        fractional, _ = self.shoot(1.5, "hidpi-1.5x.png")
        self.assertEqual(image_size(fractional), (round(1.5 * w), round(1.5 * h)))


if __name__ == "__main__":
    unittest.main()
