#!/usr/bin/env python3
"""quellmark in XFCE's panel on X11: Xvfb, openbox, xfce4-panel with its status tray plugin (which
is both the status-notifier watcher and its host) on a private session bus that the test starts
itself, with a panel configuration of the test's own (one panel at the top, the tray alone in it).

The icon goes through the status-notifier protocol and names its menu: a right click on it in the
panel shows "Open" and "Exit" (the panel's own menu would show the plugin's items instead);
"Open" brings back the window hidden to the tray, whose minimise button then shows its normal
look again, not the hover look it had when it was clicked; "Exit" ends the program with 0. A panel
started after the program (a panel that restarts) gets the icon too, once.

Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build/screenshots).
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time
import unittest

import desktop_session as ds

HERE = pathlib.Path(__file__).resolve()
ds.enter_private_network([str(HERE)] + sys.argv[1:])
ds.require_tools()

from quellmark_e2e import Emulator, config_line  # noqa: E402

if shutil.which("xfce4-panel") is None or shutil.which("dbus-daemon") is None or shutil.which("gdbus") is None:
    print("xfce4-panel, dbus-daemon or gdbus is missing", file=sys.stderr)
    sys.exit(ds.SKIP_EXIT)

SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build" / "screenshots"))
TITLE = "Quellmark"
PANEL_HEIGHT = 30
MINIMISE = (600, 3, 28, 19)  # the minimise button in window coordinates
WATCHER = "org.kde.StatusNotifierWatcher"

PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


def gdbus(env, *args):
    result = subprocess.run(["gdbus", "call", "--session"] + list(args), env=env, capture_output=True, text=True,
                            timeout=15)
    return result.stdout.strip() if result.returncode == 0 else None


class XfceTray(unittest.TestCase):
    def setUp(self):
        self.emulator = Emulator("--listen", "127.255.255.255", "--quiet", config_text=config_line(
            "192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"))
        self.addCleanup(self.emulator.stop)
        self.desktop = ds.Desktop(tray=False)
        self.addCleanup(self.desktop.close)
        d = self.desktop
        config = d.dir / "config" / "xfce4" / "xfconf" / "xfce-perchannel-xml"
        config.mkdir(parents=True)
        (config / "xfce4-panel.xml").write_text(PANEL_CONFIG)
        d.env["XDG_CONFIG_HOME"] = str(d.dir / "config")
        d.env.pop("SESSION_MANAGER", None)
        # The bus starts xfconfd on demand, with the bus's environment: it must know the config.
        bus_env = dict(os.environ, XDG_CONFIG_HOME=d.env["XDG_CONFIG_HOME"], HOME=str(d.dir), DISPLAY=d.display)
        self.bus = ds.PrivateBus(d.dir, env=bus_env)
        self.addCleanup(self.bus.close)
        d.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address

    def start_panel(self):
        d = self.desktop
        panel = subprocess.Popen(["xfce4-panel"], env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d.processes.append(panel)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if "true" in (gdbus(d.env, "-d", WATCHER, "-o", "/StatusNotifierWatcher", "-m",
                                "org.freedesktop.DBus.Properties.Get", WATCHER, "IsStatusNotifierHostRegistered")
                          or ""):
                return
            time.sleep(0.1)
        self.fail("the panel's tray did not come up")

    def registered_items(self):
        out = gdbus(self.desktop.env, "-d", WATCHER, "-o", "/StatusNotifierWatcher", "-m",
                    "org.freedesktop.DBus.Properties.Get", WATCHER, "RegisteredStatusNotifierItems")
        return [] if out is None else [part for part in out.split("'")[1::2]]

    def item_property(self, item, name):
        service, _, path = item.partition("/")
        return gdbus(self.desktop.env, "-d", service, "-o", "/" + path, "-m", "org.freedesktop.DBus.Properties.Get",
                     "org.kde.StatusNotifierItem", name)

    def start_program(self):
        program = self.desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = self.desktop.wait_window(TITLE)
        self.assertIsNotNone(window, "no window")
        time.sleep(0.5)
        return program

    def wait_for(self, check, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = check()
            if value:
                return value
            time.sleep(0.1)
        self.fail(f"{what} after {timeout} s")

    def panel_icons(self, shot, empty):
        """The x ranges of what the panel shows beyond its empty look."""
        columns = []
        for x in range(0, 400, 2):
            if self.desktop.pixel(shot, x, PANEL_HEIGHT // 2) != self.desktop.pixel(empty, x, PANEL_HEIGHT // 2):
                columns.append(x)
        icons = []
        for x in columns:
            if icons and x - icons[-1][1] <= 4:
                icons[-1][1] = x
            else:
                icons.append([x, x])
        return icons

    def menu_below(self, before, after):
        """(left, top, width, height) of what appeared below the panel between two screenshots."""
        out = subprocess.run(["convert", str(before), str(after), "-compose", "difference", "-composite",
                              "-crop", f"{ds.SCREEN_WIDTH}x300+0+{PANEL_HEIGHT}", "+repage", "-threshold", "0",
                              "-format", "%@", "info:"], capture_output=True, text=True, check=True).stdout.strip()
        size, x, y = out.replace("+", " ").split()
        width, height = (int(v) for v in size.split("x"))
        return int(x), int(y) + PANEL_HEIGHT, width, height

    def open_tray_menu(self, icon_x, name):
        d = self.desktop
        d.move_pointer(ds.SCREEN_WIDTH - 5, ds.SCREEN_HEIGHT - 5)
        time.sleep(0.2)
        before = d.screenshot(SHOTS / f"xfce-{name}-before.png")
        d.click(icon_x, PANEL_HEIGHT // 2, button=3)
        time.sleep(0.8)
        after = d.screenshot(SHOTS / f"xfce-{name}.png")
        return self.menu_below(before, after)

    def test_the_panel_shows_the_programs_menu_whose_items_do_their_jobs(self):
        d = self.desktop
        self.start_panel()
        empty = d.screenshot(SHOTS / "xfce-panel-empty.png")
        program = self.start_program()

        items = self.wait_for(self.registered_items, "no item registered with the panel")
        self.assertEqual(len(items), 1, items)
        self.assertIn("'/MenuBar'", self.item_property(items[0], "Menu"), "the item names no menu")
        self.assertIn("'Quellmark'", self.item_property(items[0], "Title"))

        d.move_pointer(ds.SCREEN_WIDTH - 5, ds.SCREEN_HEIGHT - 5)
        time.sleep(0.3)
        shot = d.screenshot(SHOTS / "xfce-started.png")
        window = d.wait_window(TITLE)
        x, y, _, _ = d.geometry(window)
        button = (x + MINIMISE[0], y + MINIMISE[1], MINIMISE[2], MINIMISE[3])
        normal_look = d.region_mean(shot, *button)
        icons = self.panel_icons(shot, empty)
        self.assertEqual(len(icons), 1, f"the panel shows {icons}, not one icon")
        icon_x = (icons[0][0] + icons[0][1]) // 2

        # The minimise button hides the window to the tray: the panel shows the icon.
        d.click(button[0] + button[2] // 2, button[1] + button[3] // 2)
        self.assertTrue(d.wait_no_window(TITLE), "minimise did not hide the window")

        left, top, width, height = self.open_tray_menu(icon_x, "menu")
        print(f"the panel's menu for the icon: {width} x {height} at ({left}, {top})", file=sys.stderr)
        self.assertTrue(60 <= width <= 300 and 30 <= height <= 120, "no menu of two items below the icon")
        # Open, the first of two items: the window comes back.
        d.click(left + width // 3, top + height // 4)
        self.assertIsNotNone(d.wait_window(TITLE, timeout=10), "Open did not bring the window back")
        d.move_pointer(ds.SCREEN_WIDTH - 5, ds.SCREEN_HEIGHT - 5)
        time.sleep(0.5)
        shot = d.screenshot(SHOTS / "xfce-reopened.png")
        x, y, _, _ = d.geometry(d.wait_window(TITLE))
        self.assertAlmostEqual(d.region_mean(shot, x + MINIMISE[0], y + MINIMISE[1], MINIMISE[2], MINIMISE[3]),
                               normal_look, delta=0.001, msg="the minimise button kept its hover look")

        # Exit, the second item: the program ends with 0.
        left, top, width, height = self.open_tray_menu(icon_x, "menu-2")
        d.click(left + width // 3, top + 3 * height // 4)
        self.assertEqual(program.wait(timeout=20), 0, (d.dir / "quellmark.err").read_text())

    def test_a_panel_started_later_shows_the_icon_once(self):
        d = self.desktop
        program = self.start_program()
        err = (d.dir / "quellmark.err").read_text()
        self.assertIn("no notification area", err)
        self.assertNotIn("QObject::connect", err)
        self.start_panel()
        items = self.wait_for(self.registered_items, "the item did not register with the late panel")
        self.assertEqual(len(items), 1, items)
        time.sleep(1)
        d.move_pointer(ds.SCREEN_WIDTH - 5, ds.SCREEN_HEIGHT - 5)
        time.sleep(0.3)
        shot = d.screenshot(SHOTS / "xfce-late-panel.png")
        # Compared with the same panel when no program runs.
        program.terminate()
        self.assertEqual(program.wait(timeout=20), 0)
        time.sleep(1)
        empty = d.screenshot(SHOTS / "xfce-late-panel-empty.png")
        self.assertEqual(len(self.panel_icons(shot, empty)), 1, "not exactly one icon in the late panel")


if __name__ == "__main__":
    unittest.main()
