#!/usr/bin/env python3
"""quellmark's tray on Wayland: sway's headless backend offers no tray host, so the test brings a
small one (status_notifier_host.py) on a private session bus that it starts itself; the program is
told that bus's address and no other, so nothing reaches the user's own session.

On Wayland the host shows the tray menu itself, at the pointer (only it knows where that is). The
test does what a host does and checks what it gets: the item names a menu; the menu holds "Open"
then "Exit" already before the host says it is about to show it, and still after; choosing Open
brings the window (hidden to the tray by its minimise button) back, centred; a left click
(activation) does the same; a host without menus that asks for the context menu gets the
program's own popup; choosing Exit ends the program with 0 and its socket file goes. A host
started after the program (a panel restarting, an extension switched on later) gets the icon and
its menu; until then the program says once that there is no notification area, and Qt says
nothing. A left click that comes with the host's activation token brings the window forward from
another workspace.

Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build/screenshots).
"""

import json
import os
import pathlib
import sys
import time
import unittest

import desktop_session as ds

HERE = pathlib.Path(__file__).resolve()
ds.enter_private_network([str(HERE)] + sys.argv[1:])

import wayland_session as ws  # noqa: E402
import wayland_pointer as wp  # noqa: E402

ws.enter_as_plain_user([str(HERE)] + sys.argv[1:])
ws.require_tools()

from quellmark_e2e import Emulator, config_line  # noqa: E402

import tray_host  # noqa: E402

if not tray_host.available():
    print("dbus-daemon or python3-gi is missing", file=sys.stderr)
    sys.exit(ds.SKIP_EXIT)

SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build" / "screenshots"))
TITLE = "Quellmark"
MARKER = "ORVALE-QUELLMARK"
WIDTH, HEIGHT = 665, 520
LAYOUT = (1600, 1200)
MINIMISE = (600 + 14, 3 + 9)  # centre of the minimise button, window coordinates


class GuiWaylandTray(unittest.TestCase):
    def setUp(self):
        self.emulator = Emulator("--listen", "127.255.255.255", "--quiet", config_text=config_line(
            "192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"))
        self.addCleanup(self.emulator.stop)
        # sway gives the focus to a window activated with a token (by default it only marks it).
        self.desktop = ws.WaylandDesktop(config="focus_on_window_activation focus\n")
        self.addCleanup(self.desktop.close)
        self.bus = ds.PrivateBus(self.desktop.dir)
        self.addCleanup(self.bus.close)
        # The program sees this bus and no other.
        self.desktop.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        self.pointer = wp.VirtualPointer(self.desktop.runtime, self.desktop.env["WAYLAND_DISPLAY"])
        self.addCleanup(self.pointer.close)

    def start(self, host_first=True):
        if host_first:
            self.start_host()
        self.program = self.desktop.start_quellmark()
        self.addCleanup(lambda: self.program.poll() is None and self.program.kill())

    def start_host(self):
        self.host = tray_host.TrayHost(self.bus.address)
        self.addCleanup(self.host.close)

    def window_rect(self, timeout=10):
        node, _ = self.desktop.wait_window(TITLE, timeout)
        return node["rect"] if node else None

    def wait_gone(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.desktop.find_window(TITLE)[0] is None:
                return True
            time.sleep(0.05)
        return False

    def hide_to_tray(self):
        rect = self.window_rect()
        self.pointer.move_to(rect["x"] + MINIMISE[0], rect["y"] + MINIMISE[1], *LAYOUT)
        self.pointer.click()
        self.assertTrue(self.wait_gone(), "the minimise button did not hide the window to the tray")

    def assert_centred(self, rect, what):
        centre = (rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2)
        self.assertLessEqual(abs(centre[0] - LAYOUT[0] / 2), 2, f"{what}: {rect}")
        self.assertLessEqual(abs(centre[1] - LAYOUT[1] / 2), 2, f"{what}: {rect}")

    def labels(self, layout):
        return [(item.get("label"), item.get("enabled"), item.get("visible"), item.get("type", "standard"))
                for item in layout["items"]]

    def test_the_host_shows_open_and_exit_and_each_does_its_job(self):
        self.start()
        registered = self.host.expect("registered")
        self.assertIsNotNone(self.window_rect(20), "no window")
        print(f"host: item registered {registered}", file=sys.stderr)

        properties = self.host.ask("properties")
        print(f"host: item properties {properties}", file=sys.stderr)
        self.assertEqual(properties["Menu"], "/MenuBar", "the item names no menu for the host to show")
        self.assertFalse(properties["ItemIsMenu"])

        expected = [("Open", True, True, "standard"), ("Exit", True, True, "standard")]
        ahead = self.host.ask("layout")
        print(f"host: menu before AboutToShow {ahead}", file=sys.stderr)
        self.assertEqual(self.labels(ahead), expected, "the items were not there before the host asked")
        about = self.host.ask("about_to_show")
        shown = self.host.ask("layout")
        print(f"host: AboutToShow answered {about}; menu after it {shown}", file=sys.stderr)
        self.assertEqual(self.labels(shown), expected)
        self.assertEqual([i["id"] for i in shown["items"]], [i["id"] for i in ahead["items"]],
                         "the items changed identity though nothing in them changed")
        open_id, exit_id = (item["id"] for item in shown["items"])

        # Open: the window, hidden to the tray, comes back centred.
        self.hide_to_tray()
        self.host.ask("event", id=open_id, event="clicked")
        rect = self.window_rect()
        self.assertIsNotNone(rect, "Open did not bring the window back")
        self.assert_centred(rect, "after Open")
        time.sleep(0.5)
        self.desktop.screenshot(SHOTS / "wayland-tray-open.png")

        # A left click on the icon (activation) does the same.
        self.hide_to_tray()
        self.host.ask("activate")
        rect = self.window_rect()
        self.assertIsNotNone(rect, "a left click did not bring the window back")
        self.assert_centred(rect, "after a left click")

        # A host that shows no menus asks for the context menu, at the click: the program's own
        # popup opens, and a press outside it dismisses it. Until it is gone a quit request could
        # not end the program.
        self.host.ask("context_menu", x=rect["x"] + 40, y=rect["y"] + 40)
        time.sleep(0.5)
        self.desktop.screenshot(SHOTS / "wayland-tray-context-menu.png")
        self.pointer.move_to(rect["x"] + 300, rect["y"] + 480, *LAYOUT)
        self.pointer.click()
        time.sleep(0.3)

        # Exit: the program ends with 0 and leaves no socket behind.
        socket_file = self.desktop.runtime / f"{MARKER}-{os.getuid()}.sock"
        self.assertTrue(socket_file.exists())
        self.host.ask("about_to_show")
        self.host.ask("event", id=exit_id, event="clicked")
        self.assertEqual(self.program.wait(timeout=20), 0, (self.desktop.dir / "quellmark.err").read_text())
        self.assertFalse(socket_file.exists(), "the socket file outlived the program")

    def test_a_host_that_starts_later_gets_the_icon_and_its_menu(self):
        # A panel restarting, or a tray extension switched on after the program started: the icon
        # registers with the host once there is one, with the same menu, and the window, minimised
        # while there was no tray, can be hidden to it from then on.
        self.start(host_first=False)
        rect = self.window_rect(20)
        self.assertIsNotNone(rect, "no window")
        time.sleep(1)
        # Until then there is no tray, and the program says so once, plainly, and nothing else.
        err = (self.desktop.dir / "quellmark.err").read_text()
        self.assertEqual(err.count("no notification area"), 1, err)
        self.assertNotIn("QObject::connect", err)
        self.start_host()
        registered = self.host.expect("registered", timeout=10)
        print(f"host (started late): item registered {registered}", file=sys.stderr)
        properties = self.host.ask("properties")
        self.assertEqual(properties["Menu"], "/MenuBar", properties)
        self.assertEqual(self.labels(self.host.ask("layout")),
                         [("Open", True, True, "standard"), ("Exit", True, True, "standard")])
        self.hide_to_tray()
        self.host.ask("activate")
        self.assertIsNotNone(self.window_rect(), "a left click did not bring the window back")
        exit_id = self.host.ask("layout")["items"][1]["id"]
        self.host.ask("event", id=exit_id, event="clicked")
        self.assertEqual(self.program.wait(timeout=20), 0, (self.desktop.dir / "quellmark.err").read_text())

    def test_a_left_click_with_the_hosts_activation_token_brings_the_window_forward(self):
        # Hosts that hand out activation tokens give one before they activate the item; the window
        # comes forward with it, from another workspace too. Without one it could not.
        self.start()
        self.host.expect("registered")
        self.assertIsNotNone(self.window_rect(20), "no window")
        time.sleep(0.5)

        def focused_workspace():
            workspaces = json.loads(self.desktop.swaymsg("-t", "get_workspaces", "-r").stdout)
            return next(w["name"] for w in workspaces if w["focused"])

        self.desktop.swaymsg("workspace", "2")
        self.host.ask("activate")
        time.sleep(1)
        self.assertEqual(focused_workspace(), "2", "activated without a token")
        self.host.ask("provide_token", token=wp.activation_token(self.desktop.runtime,
                                                                 self.desktop.env["WAYLAND_DISPLAY"]))
        self.host.ask("activate")
        deadline = time.monotonic() + 10
        while focused_workspace() != "1" and time.monotonic() < deadline:
            time.sleep(0.05)
        node, _ = self.desktop.find_window(TITLE)
        self.assertTrue(node and node.get("focused"), "the window did not come forward with the host's token")


if __name__ == "__main__":
    unittest.main()
