#!/usr/bin/env python3
"""The installed desktop program starts and lists devices: quellmark and quellmark-emulator from
$QUELLMARK_BIN_DIR (the unpacked package), on loopback inside a network namespace of its own, on
a private Xvfb desktop. The window appears at its size with one row per device, and its close
button ends the program with 0.
"""

import os
import pathlib
import sys
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e_gui"))

import desktop_session as ds  # noqa: E402

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])
ds.require_tools()

from quellmark_e2e import Emulator, config_line  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build" / "screenshots"))
TITLE = "Quellmark"
WINDOW_SIZE = (665, 520)
ROW_LEFT, ROWS_TOP, ROW_HEIGHT = 43, 130, 34
CLOSE_BUTTON = (630 + 14, 3 + 9)
DEVICES = [
    ("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"),
    ("192.0.2.21", "02-51-4D-00-00-21", "QM-500W", "Study, upstairs"),
]


class InstalledStart(unittest.TestCase):
    def test_the_installed_program_lists_the_devices_and_closes(self):
        desktop = ds.Desktop()
        self.addCleanup(desktop.close)
        emulator = Emulator("--listen", "127.255.255.255", "--quiet",
                            config_text="".join(config_line(*d) for d in DEVICES))
        self.addCleanup(emulator.stop)

        program = desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = desktop.wait_window(TITLE)
        self.assertIsNotNone(window, "no window")
        self.assertTrue(emulator.probes(), "the window came before any probe")
        time.sleep(0.5)
        x, y, width, height = desktop.geometry(window)
        self.assertEqual((width, height), WINDOW_SIZE)

        desktop.move_pointer(5, ds.SCREEN_HEIGHT - 5)
        time.sleep(0.2)
        shot = desktop.screenshot(SHOTS / "package-installed-start.png")

        def text_area(row):
            return desktop.region_mean(shot, x + ROW_LEFT + 5, y + ROWS_TOP + ROW_HEIGHT * row + 10, 470, 20)

        empty = text_area(len(DEVICES))
        for row in range(len(DEVICES)):
            self.assertLess(text_area(row), empty - 0.02, f"row {row} shows no text")

        desktop.click(x + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
        self.assertEqual(program.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
