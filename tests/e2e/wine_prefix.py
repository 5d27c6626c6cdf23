"""Windows programs of the build under Wine, inside a network namespace.

Wine's view of the network is that of its server and its services (the adapter list comes from a
service process), so a program in a namespace needs a wineserver started there, and that means a
prefix of its own: a server serves one prefix. The prefix here is a copy of the build's prefix
(scripts/wine-run.sh makes that one on first use) with hard links for the files Wine never
rewrites, so it costs neither time nor disk; its registry is its own, for fixtures.
"""

import os
import pathlib
import shutil
import subprocess
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]
WINE_RUN = REPO / "scripts" / "wine-run.sh"
BASE_PREFIX = pathlib.Path(os.environ.get("QUELLMARK_WINEPREFIX", REPO / "build-windows" / "wine"))
SERVER = pathlib.Path("/usr/lib/wine/wineserver64")


def wine_available():
    return WINE_RUN.exists() and (SERVER.exists() or shutil.which("wineserver"))


class NamespacePrefix:
    """A private prefix whose wineserver runs inside the network namespace netns."""

    def __init__(self, netns):
        self.netns = netns
        if not (BASE_PREFIX / "system.reg").exists():
            # The build's prefix is made once, outside any namespace; nothing is sent anywhere.
            subprocess.run([str(WINE_RUN), "cmd", "/c", "exit"], check=True, capture_output=True, timeout=300)
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="qm-wine-"))
        self.path = self.dir / "prefix"
        subprocess.run(["cp", "-al", str(BASE_PREFIX), str(self.path)], check=True)
        for hive in BASE_PREFIX.glob("*.reg"):
            (self.path / hive.name).unlink()
            shutil.copy2(hive, self.path / hive.name)
        self.env = dict(os.environ, QUELLMARK_WINEPREFIX=str(self.path), WINEPREFIX=str(self.path))

    def command(self, program, *args):
        return ["ip", "netns", "exec", self.netns, str(WINE_RUN), str(program)] + [str(a) for a in args]

    def run(self, program, *args, timeout=60):
        """Runs a Windows program (a path, or one of Wine's own such as "reg") in the namespace."""
        return subprocess.run(self.command(program, *args), env=self.env, capture_output=True, timeout=timeout,
                              stdin=subprocess.DEVNULL)

    def start(self, program, *args):
        """Starts a Windows program in the namespace; the caller collects it (communicate)."""
        return subprocess.Popen(self.command(program, *args), env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def close(self):
        server = str(SERVER) if SERVER.exists() else "wineserver"
        subprocess.run(["ip", "netns", "exec", self.netns, server, "-k"], env=self.env, capture_output=True)
        subprocess.run([server, "-w"], env=self.env, capture_output=True, timeout=30)
        shutil.rmtree(self.dir, ignore_errors=True)
