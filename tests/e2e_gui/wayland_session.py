"""A private Wayland desktop for the end-to-end GUI tests: sway on its headless backend (software
rendering, no input devices, no Xwayland) in an XDG_RUNTIME_DIR of its own, grim for screenshots,
swaymsg to read the window tree, and the same fake xdg-open as the X11 desktop.

sway refuses to start as root. The scripts run inside `unshare -rn` (root inside a namespace that
holds only loopback); enter_as_plain_user then re-runs the script once more in a nested user
namespace where the same account is uid 1000, so sway and the program run as a plain user, with no
account to create, for a developer and for CI running as root alike.
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

import desktop_session as ds

PLAIN_UID = 1000


def enter_as_plain_user(argv):
    if os.getuid() != 0:
        return
    if shutil.which("unshare") is None:
        print("unshare is missing", file=sys.stderr)
        sys.exit(ds.SKIP_EXIT)
    result = subprocess.run(["unshare", "-U", f"--map-user={PLAIN_UID}", f"--map-group={PLAIN_UID}",
                             sys.executable] + argv)
    sys.exit(result.returncode)


def require_tools():
    missing = [t for t in ("sway", "swaymsg", "grim", "convert") if shutil.which(t) is None]
    platform_plugins = list(pathlib.Path("/usr/lib").glob("*/qt6/plugins/platforms/libqwayland-generic.so"))
    if not platform_plugins:
        missing.append("qt6-wayland")
    if missing or not ds.QUELLMARK.exists():
        print("missing: " + " ".join(missing), file=sys.stderr)
        sys.exit(ds.SKIP_EXIT)


class WaylandDesktop:
    def __init__(self, width=1600, height=1200, scale=1, config=""):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="qm-wayland-"))
        self.runtime = self.dir / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.fake_bin, self.opened = ds.make_fake_opener(self.dir)
        config_path = self.dir / "sway.config"
        config_path.write_text(f"output HEADLESS-1 resolution {width}x{height} scale {scale}\nxwayland disable\n{config}")
        config = config_path
        self.processes = []
        # No session bus either, unless a test starts one of its own: the user's must stay out of reach.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), HOME=str(self.dir), WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                   PATH=f"{self.fake_bin}:{os.environ.get('PATH', '/usr/bin:/bin')}")
        self.log = open(self.dir / "sway.log", "wb")
        self.processes.append(subprocess.Popen(["sway", "-c", str(config)], env=env, stdout=self.log,
                                               stderr=self.log))
        socket = self._wait_for(lambda: next(iter(sorted(self.runtime.glob("wayland-*[0-9]"))), None), "sway")
        ipc = self._wait_for(lambda: next(iter(self.runtime.glob("sway-ipc.*.sock")), None), "sway's IPC")
        # The compositor names its socket itself; it is this run's own, in this run's own runtime dir.
        # Qt's Wayland plugin loads the GL stack (libEGL and the software driver) only to learn whether
        # it could draw window decorations; the program's windows are frameless and drawn in memory.
        # Unloaded at exit, that driver leaves allocations that LeakSanitizer reports from a module
        # that is gone, which no suppression can name; without decorations the GL stack never loads.
        self.env = dict(env, WAYLAND_DISPLAY=socket.name, SWAYSOCK=str(ipc), QT_QPA_PLATFORM="wayland",
                        QT_WAYLAND_DISABLE_WINDOWDECORATION="1")
        for key in ("WLR_BACKENDS", "WLR_RENDERER", "WLR_LIBINPUT_NO_DEVICES"):
            self.env.pop(key)

    @staticmethod
    def _wait_for(find, what, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = find()
            if found:
                return found
            time.sleep(0.05)
        raise RuntimeError(f"{what} not ready after {timeout} s")

    def swaymsg(self, *args):
        return subprocess.run(["swaymsg"] + list(args), env=self.env, capture_output=True, text=True, timeout=30)

    def tree(self):
        return json.loads(self.swaymsg("-t", "get_tree", "-r").stdout)

    def find_window(self, title):
        """(node, floating) of the first window with this title, or (None, False)."""
        def walk(node, floating):
            if node.get("name") == title and node.get("pid"):
                return node, floating
            for child in node.get("nodes", []):
                found = walk(child, floating)
                if found[0]:
                    return found
            for child in node.get("floating_nodes", []):
                found = walk(child, True)
                if found[0]:
                    return found
            return None, False
        return walk(self.tree(), False)

    def wait_window(self, title, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            node, floating = self.find_window(title)
            if node:
                return node, floating
            time.sleep(0.05)
        return None, False

    def screenshot(self, path):
        path = pathlib.Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["grim", str(path)], env=self.env, check=True, timeout=30)
        return path

    def opened_urls(self):
        return ds.read_urls(self.opened)

    def start_quellmark(self, *args):
        stderr = open(self.dir / "quellmark.err", "ab")
        return subprocess.Popen([str(ds.QUELLMARK), "--interface", "lo"] + [str(a) for a in args], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=stderr)

    def close(self):
        for process in reversed(self.processes):
            ds.stop_process(process)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
