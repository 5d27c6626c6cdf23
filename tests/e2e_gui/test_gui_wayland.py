#!/usr/bin/env python3
"""quellmark on Wayland: sway's headless backend in a runtime dir of its own, against
quellmark-emulator on loopback, inside a network namespace of its own, as a plain user. The window
comes up after the first pass, floating (its fixed size tells the tiling compositor not to tile
it), at its own size, with one row for each device; on an output at scale 2 it comes up at the
same logical size, its text drawn at the output's resolution.

The headless compositor has no input devices; a virtual pointer (wayland_pointer.py) stands in for
the user's: a row lights up under it and goes out once the pointer has left the window (Wayland
tells nothing of a pointer outside the program's windows, so a stale position would keep it lit),
the connect button opens exactly "http://" + the device's IP, dragging the face moves the window
(the compositor's move), minimise without a tray host leaves
the window reachable, close ends the program with 0; clicks that move the focus between its
buttons ask the compositor for no activation token (GNOME shows a busy pointer for each). A second start passes the launcher's
activation token on, and the running copy's window comes forward with it. sway offers no tray host here; the tray is
tested with a host of the test's own in test_gui_wayland_tray.py.

Screenshots go to $QUELLMARK_SCREENSHOT_DIR (default build/screenshots).
"""

import json
import os
import pathlib
import subprocess
import sys
import time
import unittest

import desktop_session as ds

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])

import wayland_session as ws  # noqa: E402
import wayland_pointer as wp  # noqa: E402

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


CONNECT_X, CONNECT_Y = 502 + 25, 7 + 10  # centre of a row's connect button, row coordinates
LAYOUT = (1600, 1200)


def pixel(image, x, y):
    out = subprocess.run(["convert", str(image), "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                         capture_output=True, text=True, check=True).stdout.strip()
    return out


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
        if scale == 1:
            # The program's requests to the compositor go to its stderr, to count the activation
            # tokens it asks for.
            desktop.env["WAYLAND_DEBUG"] = "client"
        program = desktop.start_quellmark()
        desktop.env.pop("WAYLAND_DEBUG", None)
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
        if scale == 1 and self.use_the_pointer(desktop, rect):
            self.assertEqual(program.wait(timeout=20), 0)
            # Clicks that moved the focus between its buttons, then minimise and close: the window
            # had the focus all along, so nothing asked for a token. Each would have been a launch
            # in progress on GNOME, with a busy pointer, for 15 s where the program ended first.
            requests = (desktop.dir / "quellmark.err").read_text(errors="replace")
            self.assertIn("xdg_activation_v1", requests, "no requests logged")
            self.assertEqual(requests.count(".get_activation_token("), 0, "the program asked for activation tokens")
        program.terminate()
        program.wait(timeout=20)
        return shot, rect

    def use_the_pointer(self, desktop, rect):
        pointer = wp.VirtualPointer(desktop.runtime, desktop.env["WAYLAND_DISPLAY"])
        self.addCleanup(pointer.close)

        def row_point(row, x, y):
            return rect["x"] + ROW_LEFT + x, rect["y"] + ROWS_TOP + ROW_HEIGHT * row + y

        # Read far left of where the pointer rests in a row (470, 18): the compositor draws the
        # pointer into its screenshots, and how far it reaches depends on the cursor theme.
        def lit(shot, row):
            return pixel(shot, *row_point(row, 20, 3))

        pointer.move_to(5, 5, *LAYOUT)
        time.sleep(0.3)
        dark = lit(desktop.screenshot(SHOTS / "wayland-hover-0.png"), 1)
        pointer.move_to(*row_point(1, 470, 17), *LAYOUT)
        time.sleep(0.2)
        pointer.move_to(*row_point(1, 471, 18), *LAYOUT)
        time.sleep(0.3)
        shot = desktop.screenshot(SHOTS / "wayland-hover-1.png")
        self.assertNotEqual(lit(shot, 1), dark, "row 1 not lit under the pointer")
        self.assertEqual(lit(shot, 0), dark, "row 0 lit")

        # Straight out of the window: the program hears the leave, not where the pointer went.
        pointer.move_to(5, 5, *LAYOUT)
        time.sleep(0.3)
        shot = desktop.screenshot(SHOTS / "wayland-hover-2.png")
        self.assertEqual(lit(shot, 1), dark, "row 1 stays lit after the pointer left the window")

        pointer.move_to(*row_point(2, CONNECT_X, CONNECT_Y), *LAYOUT)
        time.sleep(0.1)
        pointer.click()
        deadline = time.monotonic() + 10
        while not desktop.opened_urls() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(desktop.opened_urls(), ["1 [http://192.0.2.22]"])

        # Dragging the face moves the window: the compositor's own move, the one way on Wayland.
        start = (rect["x"] + 300, rect["y"] + 30)
        pointer.move_to(*start, *LAYOUT)
        pointer.button(True)
        for step in range(1, 11):
            pointer.move_to(start[0] + 6 * step, start[1] + 4 * step, *LAYOUT)
            time.sleep(0.03)
        pointer.button(False)
        time.sleep(0.3)
        moved = desktop.find_window(TITLE)[0]["rect"]
        dx, dy = moved["x"] - rect["x"], moved["y"] - rect["y"]
        self.assertTrue(40 <= dx <= 60 and 25 <= dy <= 40, f"the drag moved the window by {(dx, dy)}")
        rect = moved

        # The compositor took the button's release for its move: the rows light up under the
        # pointer again all the same, one at a time, without a click first.
        for row in (0, 1):
            pointer.move_to(*row_point(row, 470, 17), *LAYOUT)
            time.sleep(0.1)
            pointer.move_to(*row_point(row, 471, 18), *LAYOUT)
            time.sleep(0.3)
            shot = desktop.screenshot(SHOTS / f"wayland-hover-after-move-{row}.png")
            self.assertNotEqual(lit(shot, row), dark, f"row {row} not lit under the pointer after a move")
            self.assertEqual(lit(shot, 1 - row), dark, f"row {1 - row} still lit after the pointer left it")

        # Without a tray host the minimise button must not hide the window where nothing could
        # bring it back: it stays in the compositor's tree. The close button ends the program.
        pointer.move_to(rect["x"] + 600 + 14, rect["y"] + 3 + 9, *LAYOUT)
        pointer.click()
        time.sleep(0.5)
        self.assertIsNotNone(desktop.find_window(TITLE)[0], "minimise left the window unreachable")
        pointer.move_to(rect["x"] + 630 + 14, rect["y"] + 3 + 9, *LAYOUT)
        pointer.click()
        return True

    def test_the_window_floats_and_lists_the_devices_and_follows_the_pointer(self):
        self.run_on(1)

    def test_a_dense_output_gets_the_same_window_at_its_resolution(self):
        shot, rect = self.run_on(2)
        identify = subprocess.run(["identify", "-format", "%w %h", str(shot)], capture_output=True, text=True,
                                  check=True).stdout
        self.assertEqual(identify.split(), ["1600", "1200"])  # the output's pixels: 800 x 600 logical


    def test_a_second_start_brings_the_window_forward_with_its_activation_token(self):
        # The compositor activates a window only for a token it handed out: the launcher's, which
        # the second copy passes on to the running one. sway lets a token take the focus.
        desktop = ws.WaylandDesktop(config="focus_on_window_activation focus\n")
        self.addCleanup(desktop.close)
        program = desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        self.assertIsNotNone(desktop.wait_window(TITLE)[0], "no window")
        time.sleep(0.5)

        def focused_workspace():
            workspaces = json.loads(desktop.swaymsg("-t", "get_workspaces", "-r").stdout)
            return next(w["name"] for w in workspaces if w["focused"])

        def second_start(env):
            second = subprocess.run([str(ds.QUELLMARK), "--interface", "lo"], env=env, capture_output=True, timeout=30)
            self.assertEqual(second.returncode, 0, second.stderr)

        # The user went to another workspace; a second start without a token changes nothing there.
        desktop.swaymsg("workspace", "2")
        self.assertEqual(focused_workspace(), "2")
        second_start(desktop.env)
        time.sleep(1)
        self.assertEqual(focused_workspace(), "2", "activated without a token")

        for name in ("XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"):
            desktop.swaymsg("workspace", "2")
            token = wp.activation_token(desktop.runtime, desktop.env["WAYLAND_DISPLAY"])
            second_start(dict(desktop.env, **{name: token}))
            deadline = time.monotonic() + 10
            while focused_workspace() != "1" and time.monotonic() < deadline:
                time.sleep(0.05)
            node, _ = desktop.find_window(TITLE)
            self.assertTrue(node and node.get("focused"), f"the window did not come forward with {name}")
        self.assertIsNone(program.poll(), "the running copy ended")

    def test_moving_to_a_denser_output_redraws_the_window_at_its_ratio(self):
        desktop = ws.WaylandDesktop()
        self.addCleanup(desktop.close)
        program = desktop.start_quellmark()
        self.addCleanup(lambda: program.poll() is None and program.kill())
        node, _ = desktop.wait_window(TITLE)
        self.assertIsNotNone(node, "no window")
        time.sleep(1)
        rect = desktop.find_window(TITLE)[0]["rect"]
        before = desktop.screenshot(SHOTS / "wayland-move-1x.png")
        doubled = SHOTS / "wayland-move-1x-doubled.png"
        subprocess.run(["convert", str(before), "-crop", f"{WIDTH}x{HEIGHT}+{rect['x']}+{rect['y']}", "+repage",
                        "-sample", "200%", str(doubled)], check=True)

        # A second output at scale 2 to the right of the first; the window goes there.
        desktop.swaymsg("create_output")
        desktop.swaymsg("output", "HEADLESS-2", "resolution", "1600x1200", "scale", "2", "position", "1600", "0")
        desktop.swaymsg(f"[title={TITLE}]", "move", "container", "to", "output", "HEADLESS-2")
        time.sleep(1.5)
        rect = desktop.find_window(TITLE)[0]["rect"]
        after = SHOTS / "wayland-move-2x.png"
        subprocess.run(["grim", "-o", "HEADLESS-2", str(after)], env=desktop.env, check=True, timeout=30)
        x, y = 2 * (rect["x"] - 1600), 2 * rect["y"]
        window = SHOTS / "wayland-move-2x-window.png"
        subprocess.run(["convert", str(after), "-crop", f"{2 * WIDTH}x{2 * HEIGHT}+{x}+{y}", "+repage", str(window)],
                       check=True)
        # Redrawn at the new ratio, not the 1x picture enlarged by the compositor (same measure as
        # the X11 check: pixels that differ from the 1x window pixel-doubled).
        whole = ds.differing_pixels(window, doubled)
        print(f"after the move to the 2x output: {whole} of {4 * WIDTH * HEIGHT} pixels differ from the 1x window "
              f"doubled", file=sys.stderr)
        self.assertGreater(whole, 100_000, "the window was not redrawn at the new ratio")


if __name__ == "__main__":
    unittest.main()
