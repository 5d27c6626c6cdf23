"""The tests' side of status_notifier_host.py: starts the host on a private session bus and talks
to it, one JSON object a line. The host runs on the system's Python, which has the GObject bindings
(a pyenv or venv may not)."""

import json
import pathlib
import select
import shutil
import subprocess
import time

import desktop_session as ds

HOST_PYTHON = "/usr/bin/python3"
HOST_SCRIPT = pathlib.Path(__file__).resolve().parent / "status_notifier_host.py"


def available():
    return shutil.which("dbus-daemon") is not None and subprocess.run(
        [HOST_PYTHON, "-c", "from gi.repository import Gio"], capture_output=True).returncode == 0


class TrayHost:
    def __init__(self, address):
        self.process = subprocess.Popen([HOST_PYTHON, str(HOST_SCRIPT), "--address", address],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.seen = []
        self.pending = []  # messages read while waiting for another one, oldest first
        self.expect("ready")

    def line(self, timeout=15):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        if not ready:
            raise AssertionError(f"the tray host said nothing (it had said {self.seen})")
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("the tray host ended")
        self.seen.append(line.strip())
        return json.loads(line)

    def expect(self, key, timeout=15):
        # A message can come before the one waited for (an item that registers as soon as the
        # host's name is taken, before the host says it is ready): it is kept for the next wait.
        for index, message in enumerate(self.pending):
            if key in message:
                return self.pending.pop(index)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            message = self.line(deadline - time.monotonic())
            if key in message:
                return message
            self.pending.append(message)
        raise AssertionError(f"the tray host never said {key} (it said {self.seen})")

    def ask(self, cmd, **fields):
        self.process.stdin.write(json.dumps(dict(fields, cmd=cmd)) + "\n")
        self.process.stdin.flush()
        while True:
            reply = self.line()
            if "registered" not in reply:
                if "error" in reply:
                    raise AssertionError(f"{cmd}: {reply['error']}")
                return reply

    def close(self):
        self.process.stdin.close()
        ds.stop_process(self.process)
        self.process.stdout.close()
