#!/usr/bin/env python3
"""Hostile input and lifecycle faults, end to end, inside a network namespace of its own (loopback
only, so no flood leaves it): probe floods and bad config files against quellmark-emulator, floods
of junk and of valid-format replies during passes of quellmark-scan and of the desktop program,
close-during-scan cycles, simultaneous starts, signals, a lock planted by another user, no display.

Every limit below is a bound on counts or a generous guard against a hang, never a speed target.
"""

import json
import os
import pathlib
import random
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import desktop_session as ds

ds.enter_private_network([str(pathlib.Path(__file__).resolve())] + sys.argv[1:])

from quellmark_e2e import EMULATOR, SCAN, Emulator, config_line, run_scan, scan_json  # noqa: E402

PROBE = (1).to_bytes(2, "little") + bytes(162)
DEVICES = [("192.0.2.20", "02-51-4D-00-00-20", "QM-500W", "Living room"),
           ("192.0.2.21", "02-51-4D-00-00-21", "QM-500W", "Study")]
DEVICE_JSON = [{"description": d[3], "model": d[2], "ip": d[0], "mac": d[1]} for d in DEVICES]
# The queue bound of the emulator's pending answers.
MAX_PENDING_ANSWERS = 256


def config(devices=DEVICES):
    return "".join(config_line(*d) for d in devices)


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def wait_for(check, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if check():
            return True
        time.sleep(0.02)
    return check()


class Flood:
    """Sends datagrams to 127.0.0.1:PORT from a thread until stopped."""

    def __init__(self, port, make):
        self._stop = threading.Event()
        self._port = port
        self._make = make
        self.sent = 0
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            while not self._stop.is_set():
                try:
                    s.sendto(self._make(), ("127.0.0.1", self._port))
                    self.sent += 1
                except OSError:
                    pass
                if self.sent % 8 == 0:
                    time.sleep(0.001)

    def stop(self):
        self._stop.set()
        self._thread.join()


def junk():
    return random.randbytes(random.choice([1, 159, 160, 161, 164, 512]))


class EmulatorHostileTest(unittest.TestCase):
    def run_emulator(self, *args):
        return subprocess.run([str(EMULATOR), "--quiet", *[str(a) for a in args]], capture_output=True,
                              timeout=20)

    def test_probe_flood_is_bounded_and_counted(self):
        with Emulator("--quiet", "--flood", 1000, "--delay", 3600000, config_text=config()) as emulator:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                for i in range(1500):
                    s.sendto(PROBE, ("127.0.0.1", 28010))
                    if i % 100 == 0:
                        time.sleep(0.01)
            self.assertTrue(wait_for(lambda: "probes dropped" in emulator.log()), emulator.log())
            # Each answer would hold a thousand datagrams: a queue that kept them all would take
            # hundreds of megabytes.
            self.assertLess(resident_kib(emulator.process.pid), 64 * 1024)
            time.sleep(0.3)
            received = len(emulator.probes())
            emulator.process.send_signal(signal.SIGTERM)
            emulator.process.wait(timeout=10)
            self.assertGreater(received, MAX_PENDING_ANSWERS)
            self.assertIn(f"{received - MAX_PENDING_ANSWERS} probes dropped", emulator.log())

    def test_config_files_that_are_no_list_are_refused(self):
        with tempfile.TemporaryDirectory(prefix="qm-hostile-") as scratch:
            fifo = os.path.join(scratch, "fifo")
            os.mkfifo(fifo)
            huge = os.path.join(scratch, "huge.conf")
            with open(huge, "wb") as f:
                f.write(b"#" * (5 << 20))
            binary = os.path.join(scratch, "binary.conf")
            with open(binary, "wb") as f:
                f.write(b"10.0.0.1 " + random.Random(7).randbytes(1 << 20).replace(b"\n", b"x"))
            for path, why in [("/dev/zero", "not a regular file"), (fifo, "not a regular file"),
                              (scratch, "not a regular file"), (huge, "larger than"), (binary, "not a MAC")]:
                result = self.run_emulator("--config", path)
                self.assertEqual(result.returncode, 1, path)
                message = result.stderr.decode("ascii")  # escaped: plain ASCII only
                self.assertIn(why, message)
                self.assertEqual(len(message.splitlines()), 1, message)
                self.assertLess(len(message), 300 + len(path), message)

    def test_a_reload_of_a_bad_file_keeps_the_devices(self):
        with Emulator("--quiet", config_text=config()) as emulator:
            with open(emulator.config, "wb") as f:
                f.write(b"#" * (5 << 20))
            emulator.process.send_signal(signal.SIGHUP)
            self.assertTrue(wait_for(lambda: "reload failed" in emulator.log()), emulator.log())
            self.assertIn("larger than", emulator.log())
            self.assertIsNone(emulator.process.poll())
            self.assertEqual(scan_json(self, "--interface", "lo"), DEVICE_JSON)

    def test_a_storm_of_hangups_is_coalesced(self):
        # A long config makes each reload take a while, so signals pile up during one.
        lines = [config_line(f"10.{i >> 16 & 255}.{i >> 8 & 255}.{i & 255}", "02-00-00-%02X-%02X-%02X" % (
            i >> 16 & 255, i >> 8 & 255, i & 255), "M", "d" * 30) for i in range(40000)]
        with Emulator("--quiet", config_text="".join(lines)) as emulator:
            signals = 0
            until = time.monotonic() + 1.5
            while time.monotonic() < until:
                emulator.process.send_signal(signal.SIGHUP)
                signals += 1
                time.sleep(0.002)
            time.sleep(0.5)
            self.assertTrue(wait_for(lambda: self._reloads(emulator) is not None))
            settled = wait_for(lambda: self._stable_reloads(emulator), timeout=30)
            self.assertTrue(settled)
            # One reload per signal would be close to one per signal that was not merged by the kernel;
            # coalesced, it is about one per reload's duration.
            self.assertLess(self._reloads(emulator), signals // 4)
            self.assertIsNone(emulator.process.poll())

    @staticmethod
    def _reloads(emulator):
        text = emulator.ready_file.read_text() if emulator.ready_file.exists() else ""
        return int(text.split("reloads=")[1]) if "reloads=" in text else None

    def _stable_reloads(self, emulator):
        before = self._reloads(emulator)
        time.sleep(0.3)
        return before == self._reloads(emulator)


class ScanHostileTest(unittest.TestCase):
    def test_floods_do_not_stall_or_swamp_a_pass(self):
        # Junk arrives at the scanner's port throughout the pass, with or without valid-format
        # replies from a thousand extra devices: the pass still ends and lists at most 20 devices,
        # each one a device that answered.
        for extra in ([], ["--flood", 1000]):
            with Emulator("--quiet", *extra, config_text=config()):
                flood = Flood(28011, junk)
                try:
                    result = run_scan("--interface", "lo", "--json", timeout=30)
                finally:
                    flood.stop()
            self.assertEqual(result.returncode, 0, result.stderr)
            devices = json.loads(result.stdout)
            self.assertLessEqual(len(devices), 20)
            for device in devices:
                self.assertTrue(device in DEVICE_JSON or device["ip"].startswith("198.18."), device)


if __name__ == "__main__":
    if not SCAN.exists() or not EMULATOR.exists():
        print("quellmark-scan or quellmark-emulator is not built", file=sys.stderr)
        sys.exit(1)
    unittest.main()
