#!/usr/bin/env python3
"""quellmark as a screen reader sees it: the program on Xvfb with Qt's accessibility switched on,
read over AT-SPI on a private D-Bus session (its own accessibility bus), against
quellmark-emulator on loopback inside a network namespace of its own. The tree must hold the
named picture buttons, one list holding one item per listed device with its four texts and its
position, a connect button named after its device, no unnamed filler where a control is, and a
named scroll bar with a value; a press through the accessible action opens the device's page.
By keys: the list keys move between devices, Enter presses, and a rescan keeps the focus on the
device the user is on (or the nearest row), moves nothing while another window is active, and
announces its outcome without moving the focus.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import unittest

HERE = pathlib.Path(__file__).resolve()
sys.path.insert(0, str(HERE.parent))

import desktop_session as ds  # noqa: E402

ds.enter_private_network([str(HERE)] + sys.argv[1:])
ds.require_tools()

# The AT-SPI client comes with the system's Python; a Python of its own (pyenv, a venv) lacks it.
try:
    import pyatspi  # noqa: E402
except ImportError:
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(system_python) \
            and not os.environ.get("QUELLMARK_A11Y_REEXEC"):
        os.environ["QUELLMARK_A11Y_REEXEC"] = "1"
        os.execv(system_python, [system_python, str(HERE)] + sys.argv[1:])
    print("python3-pyatspi is missing", file=sys.stderr)
    sys.exit(ds.SKIP_EXIT)

LAUNCHER = next((p for p in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                 if os.path.exists(p)), None)
if LAUNCHER is None or shutil.which("dbus-run-session") is None:
    print("at-spi2-core or dbus is missing", file=sys.stderr)
    sys.exit(ds.SKIP_EXIT)

# A private session bus, so that the test neither needs nor meets the user's desktop session.
if os.environ.get("QUELLMARK_A11Y_SESSION") != "1":
    env = dict(os.environ, QUELLMARK_A11Y_SESSION="1")
    result = subprocess.run(["dbus-run-session", "--", sys.executable, str(HERE)] + sys.argv[1:], env=env)
    sys.exit(result.returncode)

from gi.repository import GLib  # noqa: E402  (with pyatspi, from the system's Python)
from quellmark_e2e import Emulator, config_line  # noqa: E402

DEVICES = [
    ("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"),
    ("192.0.2.21", "02-51-4D-00-00-21", "QM-500W", "Study, upstairs"),
    ("192.0.2.22", "02-51-4D-00-00-22", "QM-1200 AV", "Garage workshop"),
]
TITLE = "Quellmark"
SCANNING = "Scanning for devices"


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def role(node):
    return node.getRoleName()


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def line(ip, mac, model, description):
    return f"{description}, {model}, {ip}, {mac}"


def devices_config(devices):
    return "".join(config_line(*d) for d in devices)


class Events:
    """AT-SPI events of some kinds, as the program sends them: (kind, role, name, detail1, source)."""

    def __init__(self, *kinds):
        self.seen = []
        self.kinds = kinds
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self.note, kind)

    def note(self, event):
        try:
            self.seen.append((event.type, role(event.source), event.source.name, event.detail1, event.source))
        except Exception:  # an object gone meanwhile
            pass

    def pump(self, seconds):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def close(self):
        for kind in self.kinds:
            pyatspi.Registry.deregisterEventListener(self.note, kind)


class GuiAccessibility(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The accessibility bus itself, one for all the tests: the client library here stays
        # connected to the first one it met. Qt finds it through the session bus.
        cls.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    @classmethod
    def tearDownClass(cls):
        cls.stop(cls.launcher)

    def setUp(self):
        # With a tray host: the icon's popup is read too.
        self.desktop = ds.Desktop(tray=True)
        self.addCleanup(self.desktop.close)
        self.desktop.env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.emulator = Emulator("--listen", "127.255.255.255", "--quiet",
                                 config_text="".join(config_line(*d) for d in DEVICES))
        self.addCleanup(self.emulator.stop)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=5)

    def find_app(self, timeout=60):
        """The program's window on the bus. The client library learns of a new application from a
        signal, which it reads only while its main loop turns: turned here, since the tests share
        one bus and each meets a program that came after the first. The program that a test
        before left may still be listed for a while: it is passed over."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                try:
                    app = desktop.getChildAtIndex(i)
                    if app is None or app.name != "quellmark":
                        continue
                    for frame in (app.getChildAtIndex(j) for j in range(app.childCount)):
                        if frame is not None and frame.name == TITLE:
                            return frame
                except Exception:  # an application gone meanwhile
                    continue
            time.sleep(0.2)
        return None

    def test_the_window_as_a_screen_reader_reads_it(self):
        program = self.desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        self.assertIsNotNone(self.desktop.wait_window(TITLE), "no window")
        window = self.find_app()
        self.assertIsNotNone(window, "the program's window is not on the accessibility bus")
        time.sleep(0.3)

        nodes = list(walk(window))
        print("\n".join("  " * depth + f"{role(n)} {n.name!r}{'' if showing(n) else ' (hidden)'}"
                        for n, depth in nodes if depth <= 2 and (showing(n) or depth < 2)))
        buttons = {n.name: n for n, _ in nodes if role(n) == "push button" and showing(n)}
        for name in ("Minimise to the notification area", "Close", "Rescan",
                     "Connect to Living room at 192.0.2.20", "Connect to Study, upstairs at 192.0.2.21",
                     "Connect to Garage workshop at 192.0.2.22"):
            self.assertIn(name, buttons)

        # One list, holding exactly the listed devices, each with its four texts and its place.
        lists = [n for n, _ in nodes if role(n) == "list"]
        self.assertEqual([n.name for n in lists], ["Devices"])
        device_list = lists[0]
        items = [n for n, _ in nodes if role(n) == "list item"]
        self.assertEqual([n.name for n in items], [line(*d) for d in DEVICES])
        for index, item in enumerate(items):
            self.assertEqual(item.parent.name, "Devices")
            self.assertEqual(item.getIndexInParent(), index)
            self.assertTrue(showing(item))
            self.assertTrue(item.getState().contains(pyatspi.STATE_FOCUSABLE))
        self.assertEqual(device_list.childCount, len(DEVICES))
        texts = {n.name for n, _ in nodes if role(n) == "label" and showing(n)}
        for ip, mac, model, description in DEVICES:
            self.assertTrue({ip, mac, model, description} <= texts, f"texts of {description}")
        self.assertIn("Description", texts)

        # No unnamed filler stands where a control is: every showing object has a role that says
        # what it is, and every button and list item a name.
        fillers = [n for n, _ in nodes if role(n) in ("filler", "unknown") and showing(n)]
        self.assertEqual(fillers, [])
        unnamed = [role(n) for n, _ in nodes if role(n) in ("push button", "list item") and showing(n) and not n.name]
        self.assertEqual(unnamed, [])
        # The scroll bar has a name and a value (three devices: nothing to scroll).
        bars = [n for n, _ in nodes if role(n) == "scroll bar"]
        self.assertEqual([n.name for n in bars], ["Scroll through the devices"])
        value = bars[0].queryValue()
        self.assertEqual((value.currentValue, value.minimumValue, value.maximumValue), (0.0, 0.0, 0.0))

        # The focus starts on the first device's connect button.
        focused = [n.name for n, _ in nodes if n.getState().contains(pyatspi.STATE_FOCUSED)]
        self.assertEqual(focused, ["Connect to Living room at 192.0.2.20"])

        # A press through the accessible action opens the device's page.
        button = buttons["Connect to Study, upstairs at 192.0.2.21"]
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        self.assertIn("Press", names)
        action.doAction(names.index("Press"))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not self.desktop.opened_urls():
            time.sleep(0.05)
        self.assertEqual(self.desktop.opened_urls(), ["1 [http://192.0.2.21]"])

    def focused_object(self, window):
        found = [n for n, _ in walk(window) if focused(n)]
        return found[0] if len(found) == 1 else found

    def wait_focused(self, window, name, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            node = self.focused_object(window)
            if not isinstance(node, list) and node.name == name:
                return node
            time.sleep(0.05)
        node = self.focused_object(window)
        self.fail(f"focused: {node if isinstance(node, list) else (role(node), node.name)}, expected {name!r}")

    def press(self, window, name):
        button = next(n for n, _ in walk(window) if role(n) == "push button" and n.name == name)
        action = button.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))

    def rescan(self, window, events):
        """Rescan pressed through its action, as a switch user or a script would: the keyboard
        focus stays where it is. Returns the announcements made when the scan ended."""
        before = len(events.seen)
        self.press(window, "Rescan")
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            events.pump(0.1)
            notices = [e[2] for e in events.seen[before:] if e[1] == "notification" and e[3] == 1]
            if notices and notices[-1] != SCANNING:
                events.pump(0.3)
                return [e[2] for e in events.seen[before:] if e[1] == "notification" and e[3] == 1], \
                    events.seen[before:]
        self.fail("the scan's end was not announced")

    def test_keys_move_between_devices_and_a_rescan_keeps_the_focus(self):
        program = self.desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window_id = self.desktop.wait_window(TITLE)
        self.assertIsNotNone(window_id, "no window")
        window = self.find_app()
        self.assertIsNotNone(window)
        events = Events("object:state-changed:showing", "object:state-changed:focused")
        self.addCleanup(events.close)
        living, study, garage = (line(*d) for d in DEVICES)

        # The list keys move between devices, which are read with their position.
        self.wait_focused(window, "Connect to Living room at 192.0.2.20")
        self.desktop.xdotool("key", "Down")
        item = self.wait_focused(window, study)
        self.assertEqual((role(item), item.getIndexInParent(), item.parent.childCount), ("list item", 1, 3))
        for key, name in (("End", garage), ("Down", garage), ("Home", living), ("Up", living),
                          ("Next", garage), ("Prior", living), ("Down", study)):
            self.desktop.xdotool("key", key)
            self.wait_focused(window, name)
        # Tab goes from the device on to its connect button, Shift+Tab back.
        self.desktop.xdotool("key", "Tab")
        self.wait_focused(window, "Connect to Study, upstairs at 192.0.2.21")
        self.desktop.xdotool("key", "Down")
        self.wait_focused(window, garage)
        self.desktop.xdotool("key", "Up")
        self.wait_focused(window, study)

        # A rescan that finds the same devices leaves the focus alone: nothing is read again but
        # the announcement, which moves no focus.
        announced, seen = self.rescan(window, events)
        self.assertEqual(announced, ["3 devices found"])
        self.assertEqual([e for e in seen if e[0].startswith("object:state-changed:focused") and e[3] == 1], [])
        self.wait_focused(window, study)

        # The device before it is gone: the focus stays on the same device, now the first.
        self.emulator.set_devices(devices_config(DEVICES[1:]))
        announced, _ = self.rescan(window, events)
        self.assertEqual(announced, ["2 devices found"])
        item = self.wait_focused(window, study)
        self.assertEqual((item.getIndexInParent(), item.parent.childCount), (0, 2))

        # The focused device itself is gone: the nearest row takes the focus, and is read out as
        # if the focus had moved to it, since it stands for another device now.
        self.emulator.set_devices(devices_config(DEVICES[2:]))
        announced, seen = self.rescan(window, events)
        self.assertEqual(announced, ["1 device found"])
        self.wait_focused(window, garage)
        self.assertIn(garage, [e[2] for e in seen if e[0].startswith("object:state-changed:focused") and e[3] == 1])

        # While another window is active a rescan moves no focus; back in the window the user is
        # on the same device, wherever the scan put it.
        other = self.desktop._start(["xmessage", "-name", "other", "another program"])
        self.addCleanup(lambda: other.poll() is None and other.kill())
        other_id = self.desktop.wait_window("other")
        self.assertIsNotNone(other_id)
        self.desktop.xdotool("windowactivate", "--sync", other_id)
        time.sleep(0.5)
        self.emulator.set_devices(devices_config(DEVICES))
        announced, seen = self.rescan(window, events)
        self.assertEqual(announced, ["3 devices found"])
        self.assertEqual([e for e in seen if e[0].startswith("object:state-changed:focused") and e[3] == 1], [])
        self.desktop.xdotool("windowactivate", "--sync", window_id)
        item = self.wait_focused(window, garage)
        self.assertEqual(item.getIndexInParent(), 2)

        # Nothing found: the empty list's text is announced and shows. (A config without devices
        # still ends in a newline: an empty file is one caught while being rewritten.)
        self.emulator.set_devices("# no devices\n")
        announced, _ = self.rescan(window, events)
        self.assertEqual(announced, ["No devices found"])
        texts = [n.name for n, _ in walk(window) if role(n) == "label" and showing(n)]
        self.assertIn("No devices found", texts)
        self.assertEqual(self.find_list(window).childCount, 0)

        # With the devices gone the focus went to rescan. Enter presses the focused button; on a
        # device, its connect button.
        self.wait_focused(window, "Rescan")
        self.emulator.set_devices(devices_config(DEVICES))
        # Rescan goes grey under the focus while it scans: that is said too.
        announced, _ = self.rescan(window, events)
        self.assertEqual(announced, [SCANNING, "3 devices found"])
        self.desktop.xdotool("key", "shift+Tab")
        self.wait_focused(window, "Connect to Garage workshop at 192.0.2.22")
        self.desktop.xdotool("key", "Return")
        self.desktop.xdotool("key", "Up")
        self.wait_focused(window, study)
        self.desktop.xdotool("key", "Return")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and len(self.desktop.opened_urls()) < 2:
            time.sleep(0.05)
        self.assertEqual(self.desktop.opened_urls(), ["1 [http://192.0.2.22]", "1 [http://192.0.2.21]"])

    def tray_icon_centre(self):
        """The tray icon's centre on the screen: the program's small window inside the tray host."""
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.desktop.env, capture_output=True,
                              text=True).stdout
        for match in re.finditer(r'"quellmark": \("quellmark" "quellmark"\)\s+(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)',
                                 tree):
            width, height, x, y = (int(v) for v in match.groups())
            if width < 64 and height < 64 and x >= 0:
                return x + width // 2, y + height // 2
        return None

    def test_the_tray_popup_reads_as_a_menu(self):
        program = self.desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        self.assertIsNotNone(self.desktop.wait_window(TITLE), "no window")
        self.assertIsNotNone(self.find_app())
        deadline = time.monotonic() + 10
        while (centre := self.tray_icon_centre()) is None and time.monotonic() < deadline:
            time.sleep(0.2)
        if centre is None:
            self.skipTest("no tray icon in the tray host")
        # A popup is no child of the application (Qt leaves popups out of it): a reader meets it
        # by the focus, which it takes when it opens and which follows the highlighted item.
        events = Events("object:state-changed:focused")
        self.addCleanup(events.close)
        self.desktop.click(*centre, button=3)

        def focused_source(wanted_role):
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                events.pump(0.1)
                found = [e[4] for e in events.seen if e[1] == wanted_role and e[3] == 1]
                if found:
                    return found[-1]
            return None

        menu = focused_source("popup menu")
        self.assertIsNotNone(menu, "the popup took no focus")
        items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
        self.assertEqual([(role(n), n.name) for n in items], [("menu item", "Open"), ("menu item", "Exit")])
        self.assertEqual([n.getState().contains(pyatspi.STATE_IS_DEFAULT) for n in items], [True, False])
        self.assertTrue(all(n.getState().contains(pyatspi.STATE_SENSITIVE) for n in items))
        # The highlighted item is the focused one.
        self.desktop.xdotool("key", "Down")
        item = focused_source("menu item")
        self.assertIsNotNone(item, "the highlighted item took no focus")
        self.assertEqual(item.name, "Open")
        self.assertEqual(item.getIndexInParent(), 0)
        self.assertTrue(focused(items[0]))
        self.assertFalse(focused(items[1]))
        self.desktop.xdotool("key", "Escape")
        time.sleep(0.5)
        self.assertFalse(showing(menu))
        self.assertIsNone(program.poll())

    def find_list(self, window):
        return next(n for n, _ in walk(window) if role(n) == "list")


if __name__ == "__main__":
    unittest.main()
