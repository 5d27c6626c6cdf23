#!/usr/bin/env python3
"""quellmark's own tray popup on X11, opened for a status-notifier host that shows no menus and
asks for the context menu instead, with the position of the click (as hosts do). The host is the
tests' own (status_notifier_host.py) on a private session bus; Xvfb and openbox, no other tray.

The popup opens at the host's point, not where X11 last saw the pointer (an X11 program under a
Wayland compositor sees a stale pointer while it is over the compositor's panel), and it stays on
the screen: at the bottom right corner it opens up and to the left of the point.

Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build/screenshots).
"""

import os
import pathlib
import subprocess
import sys
import time
import unittest

import desktop_session as ds

HERE = pathlib.Path(__file__).resolve()
ds.enter_private_network([str(HERE)] + sys.argv[1:])
ds.require_tools()

from quellmark_e2e import Emulator, config_line  # noqa: E402

import tray_host  # noqa: E402

if not tray_host.available():
    print("dbus-daemon or python3-gi is missing", file=sys.stderr)
    sys.exit(ds.SKIP_EXIT)

SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build" / "screenshots"))
TITLE = "Quellmark"
W, H = ds.SCREEN_WIDTH, ds.SCREEN_HEIGHT


def changed_box(before, after):
    """(left, top, right, bottom) of what differs between two screenshots, the right and bottom
    edges exclusive; None when nothing does."""
    out = subprocess.run(["convert", str(before), str(after), "-compose", "difference", "-composite",
                          "-threshold", "0", "-format", "%@", "info:"], capture_output=True, text=True,
                         check=True).stdout.strip()
    size, x, y = out.replace("+", " ").split()
    width, height = (int(v) for v in size.split("x"))
    if width == 0 or height == 0 or (width, height) == (W, H):
        return None
    return int(x), int(y), int(x) + width, int(y) + height


class TrayPopupAtTheHostsPoint(unittest.TestCase):
    def setUp(self):
        self.emulator = Emulator("--listen", "127.255.255.255", "--quiet", config_text=config_line(
            "192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"))
        self.addCleanup(self.emulator.stop)
        self.desktop = ds.Desktop(tray=False)
        self.addCleanup(self.desktop.close)
        self.bus = ds.PrivateBus(self.desktop.dir)
        self.addCleanup(self.bus.close)
        self.desktop.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        self.host = tray_host.TrayHost(self.bus.address)
        self.addCleanup(self.host.close)
        self.program = self.desktop.start_quellmark()
        self.addCleanup(lambda: self.program.poll() is None and self.program.kill())
        self.host.expect("registered")
        self.assertIsNotNone(self.desktop.wait_window(TITLE), "no window")
        time.sleep(1)

    def test_the_popup_opens_at_the_hosts_point_and_stays_on_the_screen(self):
        d = self.desktop
        # (where the host says the click was, which corner of the popup is at that point)
        cases = [
            ((900, 30), "top left"),
            ((W - 3, H - 3), "bottom right"),
            ((W - 3, 30), "top right"),
        ]
        for number, ((x, y), corner) in enumerate(cases):
            with self.subTest(at=(x, y)):
                # The pointer is elsewhere, where X11 would report it.
                d.move_pointer(20, H - 20)
                time.sleep(0.3)
                before = d.screenshot(SHOTS / f"tray-popup-{number}-before.png")
                self.host.ask("context_menu", x=x, y=y)
                time.sleep(0.8)
                after = d.screenshot(SHOTS / f"tray-popup-{number}.png")
                box = changed_box(before, after)
                d.xdotool("key", "Escape")
                time.sleep(0.3)
                print(f"context menu at {(x, y)}: popup at {box}", file=sys.stderr)
                self.assertIsNotNone(box, "no popup")
                left, top, right, bottom = box
                self.assertTrue(0 <= left and right <= W and 0 <= top and bottom <= H, f"off the screen: {box}")
                self.assertLess(right - left, 400, f"more than the popup changed: {box}")
                self.assertLess(bottom - top, 200, f"more than the popup changed: {box}")
                expected = {"top left": (left, top), "bottom right": (right, bottom), "top right": (right, top)}
                self.assertLessEqual(abs(expected[corner][0] - x), 2, f"{corner} of {box} is not at {(x, y)}")
                self.assertLessEqual(abs(expected[corner][1] - y), 2, f"{corner} of {box} is not at {(x, y)}")
        # The popup is gone each time: Exit from the host's menu still ends the program with 0.
        exit_id = self.host.ask("layout")["items"][1]["id"]
        self.host.ask("event", id=exit_id, event="clicked")
        self.assertEqual(self.program.wait(timeout=20), 0, (d.dir / "quellmark.err").read_text())


if __name__ == "__main__":
    unittest.main()
