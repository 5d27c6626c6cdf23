#!/usr/bin/env python3
"""quellmark.exe under Wine on a private desktop (Xvfb, openbox, trayer), answered across a veth by
the Linux quellmark-emulator, and held against the Linux quellmark in the same set-up.

    host namespace (Wine's server runs here)        device namespace
    qmg0 10.212.1.1/24  <--- veth --->  eth0 10.212.1.2/24 (the emulator)

The X server, the window manager and the tray host run outside the namespaces (the programs reach
the display through its socket file); the fake xdg-open records what the program opens.

What a user sees is checked: the window appears 665 x 520 with a row per device, a row lights up
under the pointer, Connect opens "http://" + the IP (Wine hands xdg-open the address with a "/"
added), the tray icon docks and its popup opens at it, minimise hides the window and a left click
on the icon brings it back, a second start ends with 0 and shows the first copy's window, the
popup's Exit ends the program with 0. Both programs' windows are photographed in the same state
and the differing pixels counted.

Needs root (namespaces), Wine, Xvfb, openbox, trayer, xdotool, ImageMagick, and both builds:
QUELLMARK_WINDOWS_BIN_DIR holds quellmark.exe, QUELLMARK_BIN_DIR the Linux quellmark and
quellmark-emulator. Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build-windows/screenshots).
"""

import atexit
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e_gui"))

import desktop_session as ds  # noqa: E402
from quellmark_e2e import (add_namespaces, config_line, delete_namespaces, delete_stale_namespaces,  # noqa: E402
                           BIN_DIR, EMULATOR, Emulator, run_namespace_tests, SKIP_EXIT, veth_link)
from wine_prefix import NamespacePrefix, wine_available  # noqa: E402

WINDOWS_BIN = pathlib.Path(os.environ.get("QUELLMARK_WINDOWS_BIN_DIR", "build-windows/bin"))
QUELLMARK_EXE = WINDOWS_BIN / "quellmark.exe"
READ_ACCESSIBLE = WINDOWS_BIN / "read_accessible.exe"
QUELLMARK_LINUX = BIN_DIR / "quellmark"
SHOTS = pathlib.Path(os.environ.get("QUELLMARK_SCREENSHOT_DIR", ds.REPO / "build-windows" / "screenshots"))

PREFIX = "qmgui-"
RUN = f"{PREFIX}{os.getpid()}-"
HOST, NET = RUN + "h", RUN + "d"

TITLE = "Quellmark"
WINDOW_WIDTH, WINDOW_HEIGHT = 665, 520
ROW_LEFT, ROWS_TOP, ROW_HEIGHT = 43, 130, 34
CONNECT_X, CONNECT_Y = 502 + 25, 7 + 10  # centre of a row's connect button, row coordinates
RESCAN_ID = 1012  # the rescan button's control id

DEVICES = [
    ("10.212.1.20", "02-51-4D-0C-00-20", "QM-500W", "Living room"),
    ("10.212.1.21", "02-51-4D-0C-00-21", "QM-500W", "Study, upstairs"),
    ("10.212.1.22", "02-51-4D-0C-00-22", "QM-1200 AV", "Garage workshop"),
]


def delete_our_namespaces():
    delete_namespaces(HOST, NET)


def small_windows_inside(env, area):
    """(x, y, width, height) of the small mapped windows inside area (x, y, width, height)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    found = []
    for match in re.finditer(r"\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", tree):
        width, height, x, y = (int(v) for v in match.groups())
        if (4 <= width <= 32 and 4 <= height <= 32 and area[0] <= x and x + width <= area[0] + area[2]
                and area[1] <= y and y + height <= area[1] + area[3]):
            found.append((x, y, width, height))
    return found


class WindowsDesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        delete_stale_namespaces(PREFIX)
        atexit.register(delete_our_namespaces)
        add_namespaces(HOST, NET)
        veth_link(HOST, "qmg0", NET, "10.212.1.1", "10.212.1.2")
        cls.desktop = ds.Desktop()
        cls.wine = NamespacePrefix(HOST)
        atexit.register(cls.wine.close)
        cls.wine.env.update({key: cls.desktop.env[key] for key in ("DISPLAY", "PATH", "XDG_RUNTIME_DIR")})

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.desktop.close()
        delete_our_namespaces()

    def setUp(self):
        self.emulator = Emulator("--allow-any-source", "--quiet", netns=NET,
                                 config_text="".join(config_line(*d) for d in DEVICES))
        self.addCleanup(self.emulator.stop)

    def start_windows_program(self, *args):
        return self.wine.start(QUELLMARK_EXE, "--interface", "qmg0", *args)

    def start_linux_program(self):
        stderr = open(self.desktop.dir / "quellmark-linux.err", "ab")
        self.addCleanup(stderr.close)
        return subprocess.Popen(["ip", "netns", "exec", HOST, str(QUELLMARK_LINUX), "--interface", "qmg0"],
                                env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=stderr)

    def row_point(self, origin, row, x, y):
        return origin[0] + ROW_LEFT + x, origin[1] + ROWS_TOP + ROW_HEIGHT * row + y

    def wait_for(self, check, what, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            result = check()
            if result:
                return result
            time.sleep(0.1)
        self.fail(f"{what} after {timeout} s")

    def window_shot(self, name, origin):
        """A screenshot cropped to the window, the pointer parked outside it."""
        d = self.desktop
        d.move_pointer(5, ds.SCREEN_HEIGHT - 5)
        time.sleep(0.4)
        shot = d.screenshot(SHOTS / f"{name}-screen.png")
        crop = SHOTS / f"{name}.png"
        subprocess.run(["convert", str(shot), "-crop", f"{WINDOW_WIDTH}x{WINDOW_HEIGHT}+{origin[0]}+{origin[1]}",
                        "+repage", str(crop)], check=True)
        return crop

    def tray_icon(self):
        """The centre of the program's icon docked in trayer (the top right 64 x 24 pixels)."""
        area = (ds.SCREEN_WIDTH - 64, 0, 64, 24)
        icons = small_windows_inside(self.desktop.env, area)
        return (icons[0][0] + icons[0][2] // 2, icons[0][1] + icons[0][3] // 2) if icons else None

    def popup_windows(self):
        return set(self.desktop.xdotool("search", "--onlyvisible", "--name", ".*").stdout.split())

    def test_the_windows_program_on_a_desktop(self):
        d = self.desktop
        program = self.start_windows_program()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = d.wait_window(TITLE, timeout=60)
        self.assertIsNotNone(window, "no window")
        time.sleep(0.5)
        x, y, w, h = d.geometry(window)
        self.assertEqual((w, h), (WINDOW_WIDTH, WINDOW_HEIGHT))
        origin = (x, y)
        shot = self.window_shot("windows-1-rows", origin)

        # Rows: text in the label area of rows 0..2, none in row 3 and below.
        def text_area(row):
            rx, ry = self.row_point((0, 0), row, 5, 10)
            return d.region_mean(shot, rx, ry, 470, 20)

        empty = text_area(3)
        for row in range(3):
            self.assertLess(text_area(row), empty - 0.02, f"row {row} shows no text")

        # Hover: the row under the pointer changes its picture, the others do not.
        before = d.pixel(shot, *self.row_point((0, 0), 1, 470, 3))
        d.move_pointer(*self.row_point(origin, 1, 470, 17))
        time.sleep(0.3)
        d.move_pointer(*self.row_point(origin, 1, 471, 18))
        time.sleep(0.4)
        hover = d.screenshot(SHOTS / "windows-2-hover.png")
        self.assertNotEqual(d.pixel(hover, *self.row_point(origin, 1, 470, 3)), before, "row 1 not lit")
        self.assertEqual(d.pixel(hover, *self.row_point(origin, 0, 470, 3)), before, "row 0 lit")

        # Connect: "http://" + the IP, through Wine's browser launcher, which adds a "/".
        d.click(*self.row_point(origin, 2, CONNECT_X, CONNECT_Y))
        self.wait_for(d.opened_urls, "xdg-open", timeout=30)
        self.assertIn(d.opened_urls(), (["1 [http://10.212.1.22]"], ["1 [http://10.212.1.22/]"]))

        # The tray icon docks; its popup opens at it and closes by Escape.
        icon = self.wait_for(self.tray_icon, "no icon in the tray", timeout=20)
        before = self.popup_windows()
        d.click(*icon, button=3)
        popup = self.wait_for(lambda: self.popup_windows() - before, "no popup", timeout=10)
        px, py, pw, ph = d.geometry(next(iter(popup)))
        self.assertLess(abs(px - icon[0]) + abs(py - icon[1]), 400, "the popup is far from the icon")
        d.screenshot(SHOTS / "windows-3-popup.png")
        d.xdotool("key", "Escape")
        self.wait_for(lambda: not (self.popup_windows() - before), "the popup stayed open")

        # Minimise hides the window; a left click on the icon brings it back, centred again.
        d.click(origin[0] + 600 + 14, origin[1] + 3 + 9)
        self.assertTrue(d.wait_no_window(TITLE), "minimise did not hide the window")
        d.click(*icon)
        window = d.wait_window(TITLE, timeout=10)
        self.assertIsNotNone(window, "a click on the icon did not bring the window back")
        self.assertEqual(d.geometry(window), (x, y, w, h))

        # A second start ends with 0 and leaves the one window showing.
        d.click(origin[0] + 600 + 14, origin[1] + 3 + 9)
        self.assertTrue(d.wait_no_window(TITLE), "minimise did not hide the window")
        second = self.start_windows_program()
        self.assertEqual(second.wait(timeout=60), 0)
        self.assertIsNotNone(d.wait_window(TITLE, timeout=10), "the second start did not show the window")
        self.assertEqual(len(d.find_windows(TITLE)), 1, "the second start made a window")

        # Exit from the popup ends the program with 0: the popup's second item.
        before = self.popup_windows()
        d.click(*icon, button=3)
        popup = self.wait_for(lambda: self.popup_windows() - before, "no popup", timeout=10)
        px, py, pw, ph = d.geometry(next(iter(popup)))
        d.click(px + pw // 2, py + ph * 3 // 4)
        program.wait(timeout=30)
        self.assertEqual(program.returncode, 0)

    def test_what_a_screen_reader_reads(self):
        """The window's accessible objects, read from another process as a Windows screen reader
        reads them (MSAA), and what it hears when a rescan ends."""
        program = self.start_windows_program()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        self.assertIsNotNone(self.desktop.wait_window(TITLE, timeout=60), "no window")
        time.sleep(0.5)
        tree = self.wine.run(READ_ACCESSIBLE, TITLE, timeout=60)
        text = tree.stdout.decode("utf-8", "replace")
        print(text, file=sys.stderr)
        self.assertEqual(tree.returncode, 0, tree.stderr.decode("utf-8", "replace"))
        lines = [line.strip() for line in text.splitlines()]
        self.assertIn('list "Devices" {}', lines)
        items = [line for line in lines if line.startswith("list item ")]
        self.assertEqual(len(items), len(DEVICES), items)
        for place, (ip, mac, model, description) in enumerate(DEVICES, 1):
            self.assertTrue(items[place - 1].startswith(f'list item "{description}, {model}, {ip}, {mac}" '
                                                        f'[{place} of {len(DEVICES)}]'), items[place - 1])
        # The keys start on the first device's connect button, as on Linux: its row is the chosen
        # entry, and the button, named after the device, has the focus (Wine's standard objects
        # call every window a client).
        self.assertIn("selected", items[0])
        focused = [line for line in lines if "focused" in line]
        self.assertEqual(focused, ['client "Connect to Living room at 10.212.1.20" {focused, focusable}'], lines)

        # Rescan clicked (the click takes the focus to it): the button goes grey, which is said,
        # and when the scan ends the count is said, the focus left where it is.
        heard = self.wine.run(READ_ACCESSIBLE, TITLE, "--events", "6", "--click", RESCAN_ID, timeout=60)
        events = [line for line in heard.stdout.decode("utf-8", "replace").splitlines() if line.startswith("event ")]
        print("\n".join(events), file=sys.stderr)
        said = [line for line in events if line.startswith("event live-region ")]
        self.assertEqual(said, ['event live-region static text "Scanning for devices" {read only}',
                                f'event live-region static text "{len(DEVICES)} devices found" {{read only}}'])
        focus = [line for line in events if line.startswith("event focus ")]
        self.assertTrue(focus and all('"Rescan"' in line for line in focus), events)
        program.terminate()
        program.wait(timeout=30)
        self.desktop.wait_no_window(TITLE)

    def test_the_face_matches_the_linux_program(self):
        if not QUELLMARK_LINUX.exists():
            self.skipTest(f"no {QUELLMARK_LINUX}")
        shots = {}
        for name, start in (("linux", self.start_linux_program), ("windows", self.start_windows_program)):
            program = start()
            self.addCleanup(lambda p=program: p.poll() is None and p.kill())
            window = self.desktop.wait_window(TITLE, timeout=60)
            self.assertIsNotNone(window, f"{name}: no window")
            time.sleep(0.5)
            x, y, w, h = self.desktop.geometry(window)
            self.assertEqual((w, h), (WINDOW_WIDTH, WINDOW_HEIGHT), name)
            shots[name] = self.window_shot(f"face-{name}", (x, y))
            program.terminate()
            program.wait(timeout=30)
            self.desktop.wait_no_window(TITLE)
        differing = ds.differing_pixels(shots["linux"], shots["windows"])
        print(f"face: {differing} of {WINDOW_WIDTH * WINDOW_HEIGHT} pixels differ "
              f"({100.0 * differing / (WINDOW_WIDTH * WINDOW_HEIGHT):.2f} %)", file=sys.stderr)
        # Pictures and layout are the same; the text is drawn by each platform's own renderer.
        self.assertLess(differing, WINDOW_WIDTH * WINDOW_HEIGHT // 20)

    def test_at_200_percent_the_window_stands_in_the_middle(self):
        """Wine at 192 dpi on a screen twice the usual size: the window is 1330 x 1040 device pixels,
        in the middle of the screen's free area (a window centred with the screen's device pixels
        against its own logical width stood 332 px right of it), and drawn whole."""
        desktop = ds.Desktop(screen=(2 * ds.SCREEN_WIDTH, 2 * ds.SCREEN_HEIGHT))
        self.addCleanup(desktop.close)
        wine = NamespacePrefix(HOST)
        self.addCleanup(wine.close)
        wine.env.update({key: desktop.env[key] for key in ("DISPLAY", "PATH", "XDG_RUNTIME_DIR")})
        reg = wine.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                       "/d", "192", "/f")
        self.assertEqual(reg.returncode, 0, reg.stderr)
        program = wine.start(QUELLMARK_EXE, "--interface", "qmg0")
        self.addCleanup(lambda: program.poll() is None and program.kill())
        window = desktop.wait_window(TITLE, timeout=60)
        self.assertIsNotNone(window, "no window")
        time.sleep(1.0)
        x, y, w, h = desktop.geometry(window)
        self.assertEqual((w, h), (2 * WINDOW_WIDTH, 2 * WINDOW_HEIGHT))
        free_width, free_height = desktop.work_area_size()
        print(f"200 %: window at {x}, {y}; free area {free_width} x {free_height}", file=sys.stderr)
        # Across: the free area's width exactly (halves rounded); down: its height less the title
        # bar's that the system's metric leaves out.
        self.assertLessEqual(abs(2 * x + w - free_width), 4, "not centred across")
        self.assertLessEqual(abs(2 * y + h - free_height), 100, "not centred down")
        desktop.move_pointer(5, 2 * ds.SCREEN_HEIGHT - 5)
        time.sleep(0.4)
        shot = desktop.screenshot(SHOTS / "windows-200-screen.png")
        subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(SHOTS / "windows-200.png")],
                       check=True)
        program.terminate()
        program.wait(timeout=30)


def main():
    tools = ("Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "import", "convert")
    missing = [t for t in tools if shutil.which(t) is None]
    if not wine_available() or not QUELLMARK_EXE.exists() or not EMULATOR.exists() or missing:
        print(f"needs Wine, {QUELLMARK_EXE}, {EMULATOR} and {' '.join(missing)}", file=sys.stderr)
        return 1 if os.environ.get("CI") else SKIP_EXIT
    return run_namespace_tests()


if __name__ == "__main__":
    sys.exit(main())
