#!/usr/bin/env python3
"""quellmark as a screen reader sees it: the program on Xvfb with Qt's accessibility switched on,
read over AT-SPI on a private D-Bus session (its own accessibility bus), against
quellmark-emulator on loopback inside a network namespace of its own. The tree must hold the
named picture buttons, one list item per device carrying its four texts, a connect button named
after its device, no unnamed filler where a control is, and no hidden row reported as showing;
a press through the accessible action opens the device's page.
"""

import os
import pathlib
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

from quellmark_e2e import Emulator, config_line  # noqa: E402

DEVICES = [
    ("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"),
    ("192.0.2.21", "02-51-4D-00-00-21", "QM-500W", "Study, upstairs"),
    ("192.0.2.22", "02-51-4D-00-00-22", "QM-1200 AV", "Garage workshop"),
]
TITLE = "Quellmark"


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


class GuiAccessibility(unittest.TestCase):
    def setUp(self):
        # The accessibility bus itself; Qt finds it through the session bus.
        self.launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, self.launcher)
        time.sleep(0.5)
        self.desktop = ds.Desktop(tray=False)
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

    def find_app(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name == "quellmark":
                    for frame in (app.getChildAtIndex(j) for j in range(app.childCount)):
                        if frame is not None and frame.name == TITLE:
                            return frame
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

        items = [n for n, _ in nodes if role(n) == "list item"]
        self.assertEqual(len(items), 32, "one list item per row panel")
        shown = [n for n in items if showing(n)]
        self.assertEqual([n.name for n in shown],
                         [f"{d}, {m}, {ip}, {mac}" for ip, mac, m, d in DEVICES])
        # Hidden rows are never reported as showing, nor is anything inside them.
        for item in items[len(DEVICES):]:
            self.assertFalse(any(showing(n) for n, _ in walk(item)), "a hidden row is reported showing")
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
        self.assertTrue(any(role(n) == "scroll bar" for n, _ in nodes))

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


if __name__ == "__main__":
    unittest.main()
