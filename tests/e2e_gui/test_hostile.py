#!/usr/bin/env python3
"""Hostile input and lifecycle faults, end to end, inside a network namespace of its own (loopback
only, so no flood leaves it): probe floods and bad config files against quellmark-emulator, floods
of junk and of valid-format replies during passes of quellmark-scan and of the desktop program,
close-during-scan cycles, simultaneous starts, signals, a lock planted by another user, no display.

Every limit below is a bound on counts or a generous guard against a hang, never a speed target.
"""

import fcntl
import json
import os
import pathlib
import random
import signal
import socket
import subprocess
import sys
import tempfile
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
    """Sends junk datagrams of random sizes to 127.0.0.1:PORT until stopped. A process of its own,
    so the test's own work (xdotool, waiting) is not starved of the interpreter. The first byte of a
    reply is 0: junk never starts with it, or one datagram in 65,536 of reply size would be a device."""

    SENDER = (
        "import os, random, socket, sys, time\n"
        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
        "n = 0\n"
        "while True:\n"
        "    try:\n"
        "        junk = bytearray(os.urandom(random.choice([1, 159, 160, 161, 164, 512])))\n"
        "        junk[0] |= 0x80\n"
        "        s.sendto(junk, ('127.0.0.1', int(sys.argv[1])))\n"
        "    except OSError:\n"
        "        pass\n"
        "    n += 1\n"
        "    if n % 8 == 0:\n"
        "        time.sleep(0.001)\n")

    def __init__(self, port):
        self._process = subprocess.Popen([sys.executable, "-c", self.SENDER, str(port)])

    def stop(self):
        self._process.terminate()
        self._process.wait()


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

    def test_a_reload_of_a_file_caught_half_written_keeps_the_devices(self):
        whole = config()
        cut_in_a_mac = whole[:whole.index("02-51-4D-00-00-21") + 10]
        with Emulator("--quiet", config_text=whole) as emulator:
            for text in ("", cut_in_a_mac):
                emulator.config.write_text(text)
                failures = emulator.log().count("reload failed")
                emulator.process.send_signal(signal.SIGHUP)
                self.assertTrue(wait_for(lambda: emulator.log().count("reload failed") > failures), emulator.log())
                self.assertEqual(scan_json(self, "--interface", "lo"), DEVICE_JSON)
            # Replaced whole, it is read.
            emulator.set_devices(config(DEVICES[:1]))
            self.assertEqual(scan_json(self, "--interface", "lo"), DEVICE_JSON[:1])

    def test_a_hangup_while_a_large_config_is_read_at_start(self):
        lines = "".join(config_line(f"10.{i >> 8 & 255}.{i & 255}.1", "02-00-00-00-%02X-%02X" % (
            i >> 8 & 255, i & 255), "M", "d" * 60) for i in range(30000))
        with tempfile.TemporaryDirectory(prefix="qm-hostile-") as scratch:
            path = os.path.join(scratch, "devices.conf")
            with open(path, "w") as f:
                f.write(lines)
            process = subprocess.Popen([str(EMULATOR), "--quiet", "--config", path, "--listen", "127.0.0.2"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                # Past the program's own start (a few milliseconds), well inside the reading.
                time.sleep(0.03)
                for _ in range(20):
                    process.send_signal(signal.SIGHUP)
                    time.sleep(0.005)
                self.assertEqual(process.stdout.readline()[:27], b"quellmark-emulator: listeni", process.stderr)
                self.assertIsNone(process.poll())
            finally:
                process.send_signal(signal.SIGTERM)
                status = process.wait(timeout=20)
                process.stdout.close()
                process.stderr.close()
            self.assertEqual(status, 0)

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
                flood = Flood(28011)
                try:
                    result = run_scan("--interface", "lo", "--json", timeout=30)
                finally:
                    flood.stop()
            self.assertEqual(result.returncode, 0, result.stderr)
            devices = json.loads(result.stdout)
            self.assertLessEqual(len(devices), 20)
            for device in devices:
                self.assertTrue(device in DEVICE_JSON or device["ip"].startswith("198.18."), device)
            if not extra:
                # Junk is dropped uncounted: it cannot crowd out the devices that did answer.
                for device in DEVICE_JSON:
                    self.assertIn(device, devices)


TITLE = "Quellmark"
RESCAN = (40 + 49, 480 + 12)  # the rescan and close buttons, window coordinates
CLOSE = (630 + 14, 3 + 9)
MARKER = "ORVALE-QUELLMARK"


class DesktopHostileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ds.require_tools()
        cls.desktop = ds.Desktop(tray=False)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.emulator = Emulator("--quiet", config_text=config())
        self.addCleanup(lambda: self.emulator.stop())

    def start(self, env=None, stderr_path=None):
        d = self.desktop
        stderr = open(stderr_path or (d.dir / "quellmark.err"), "ab")
        self.addCleanup(stderr.close)
        program = subprocess.Popen([str(ds.QUELLMARK), "--interface", "lo"], env=env or d.env,
                                   stdout=subprocess.DEVNULL, stderr=stderr)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        return program

    def window(self):
        window = self.desktop.wait_window(TITLE)
        self.assertIsNotNone(window, "no window")
        return window

    def click(self, window, point):
        x, y, _, _ = self.desktop.geometry(window)
        # A synchronous move to where the pointer already is waits in vain: leave first.
        self.desktop.move_pointer(1, 1)
        self.desktop.click(x + point[0], y + point[1])

    def socket_file(self):
        return self.desktop.runtime / f"{MARKER}-{os.getuid()}.sock"

    def test_signals_end_it_as_exit_does(self):
        # Idle, during the first pass (before the window), during a background pass.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            program = self.start()
            self.window()
            self.assertTrue(wait_for(self.socket_file().exists))
            program.send_signal(number)
            self.assertEqual(program.wait(timeout=20), 0, number)
            self.assertFalse(self.socket_file().exists(), number)
            self.assertTrue(self.desktop.wait_no_window(TITLE))

        program = self.start()
        time.sleep(0.4)
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(timeout=20), 0)

        program = self.start()
        window = self.window()
        time.sleep(0.3)
        self.click(window, RESCAN)
        time.sleep(0.2)
        program.send_signal(signal.SIGINT)
        self.assertEqual(program.wait(timeout=20), 0)
        self.assertFalse(self.socket_file().exists())

    def test_of_ten_simultaneous_starts_one_stays(self):
        programs = [self.start() for _ in range(10)]
        self.window()
        deadline = time.monotonic() + 30
        while sum(p.poll() is None for p in programs) > 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        running = [p for p in programs if p.poll() is None]
        self.assertEqual(len(running), 1)
        self.assertEqual([p.returncode for p in programs if p not in running], [0] * 9)
        time.sleep(0.3)
        self.assertEqual(len(self.desktop.find_windows(TITLE)), 1)
        # Only the copy that stays probes, once on lo: the others find the lock taken before any probe
        # leaves (the next background pass is a minute away).
        self.assertEqual(len(self.emulator.probes()), 1)
        running[0].send_signal(signal.SIGTERM)
        self.assertEqual(running[0].wait(timeout=20), 0)

    def test_closing_during_a_scan_twenty_times(self):
        for cycle in range(20):
            program = self.start()
            window = self.window()
            self.click(window, RESCAN)
            self.click(window, CLOSE)
            self.assertEqual(program.wait(timeout=20), 0, f"cycle {cycle}")
            self.assertTrue(self.desktop.wait_no_window(TITLE), f"cycle {cycle}")

    def test_idle_connections_to_its_socket_do_not_stop_raising(self):
        program = self.start()
        self.window()
        self.assertTrue(wait_for(self.socket_file().exists))
        idle = []
        try:
            for _ in range(12):
                connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                connection.connect(str(self.socket_file()))
                idle.append(connection)
            time.sleep(0.3)
            # A second start's request, while all of those stay open and silent.
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as asking:
                asking.settimeout(5)
                asking.connect(str(self.socket_file()))
                asking.sendall(b"raise\n")
                self.assertEqual(asking.recv(1), b"1")
            second = subprocess.run([str(ds.QUELLMARK), "--interface", "lo"], env=self.desktop.env,
                                    capture_output=True, timeout=30)
            self.assertEqual(second.returncode, 0, second.stderr)
        finally:
            for connection in idle:
                connection.close()
        self.assertIsNone(program.poll())
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(timeout=20), 0)

    def test_a_socket_that_cannot_be_made_is_told(self):
        # The runtime directory takes the lock, but its path is too long for a local socket.
        with tempfile.TemporaryDirectory(prefix="qm-hostile-") as scratch:
            runtime = pathlib.Path(scratch) / ("r" * 60) / ("u" * 60)
            runtime.mkdir(parents=True, mode=0o700)
            env = dict(self.desktop.env, XDG_RUNTIME_DIR=str(runtime))
            first_errors = pathlib.Path(scratch) / "first"
            program = self.start(env=env, stderr_path=first_errors)
            self.window()
            self.assertTrue(wait_for(lambda: "single-instance socket" in first_errors.read_text()))
            second = subprocess.run([str(ds.QUELLMARK), "--interface", "lo"], env=env, capture_output=True,
                                    timeout=30)
            self.assertEqual(second.returncode, 0)
            lines = second.stderr.decode().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("another copy is running", lines[0])
            self.assertIn("too long", lines[0])
            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(timeout=20), 0)

    def test_a_lock_planted_by_another_user_does_not_stop_it(self):
        with tempfile.TemporaryDirectory(prefix="qm-hostile-") as scratch:
            os.chmod(scratch, 0o1777)
            planted = pathlib.Path(scratch) / f"{MARKER}-{os.getuid()}"
            planted.mkdir(mode=0o777)
            lock = planted / f"{MARKER}-{os.getuid()}.lock"
            lock.touch()
            try:
                os.chown(lock, 12345, 12345)
                os.chown(planted, 12345, 12345)
            except OSError:
                pass  # in a user namespace that maps root alone: open to everybody stands for it
            os.chmod(planted, 0o777)
            with open(lock, "rb") as held:
                fcntl.flock(held, fcntl.LOCK_EX)
                env = dict(self.desktop.env, TMPDIR=scratch)
                env.pop("XDG_RUNTIME_DIR")
                errors = pathlib.Path(scratch) / "stderr"
                program = self.start(env=env, stderr_path=errors)
                self.window()
                program.send_signal(signal.SIGTERM)
                self.assertEqual(program.wait(timeout=20), 0)
            said = [line for line in errors.read_text().splitlines() if "single-instance" in line]
            self.assertEqual(len(said), 1, errors.read_text())

    def test_without_a_display_it_says_so_in_one_line(self):
        for display in (None, ":9999"):
            env = {k: v for k, v in self.desktop.env.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            if display:
                env["DISPLAY"] = display
            result = subprocess.run([str(ds.QUELLMARK), "--interface", "lo"], env=env, capture_output=True,
                                    timeout=30)
            self.assertEqual(result.returncode, 1)
            lines = result.stderr.decode().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("no desktop display", lines[0])
            self.assertIn("quellmark-scan", lines[0])
        # The display is checked before the first pass starts: a start that cannot show it sends nothing.
        self.assertEqual(self.emulator.probes(), [])

    def test_a_low_limit_on_open_files(self):
        argv = [str(ds.QUELLMARK), "--interface", "lo"]
        # Soft and hard limit 16: nothing to raise; one true line, no signal.
        result = subprocess.run(["bash", "-c", 'ulimit -n 16 && exec "$@"', "bash", *argv], env=self.desktop.env,
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("files may be open at once", lines[0])
        # Only the soft limit low: raised at start, the program runs as usual.
        errors = self.desktop.dir / "low-soft-limit.err"
        with open(errors, "wb") as stderr:
            program = subprocess.Popen(["bash", "-c", 'ulimit -Sn 16 && exec "$@"', "bash", *argv],
                                       env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=stderr)
        self.addCleanup(lambda: program.poll() is None and program.kill())
        self.window()
        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(timeout=20), 0, errors.read_text())

    def test_floods_during_passes_leave_it_flat_and_responsive(self):
        self.emulator.stop()
        self.emulator = Emulator("--quiet", "--flood", 1000, "--non-ascii", config_text=config())
        program = self.start()
        window = self.window()
        flood = Flood(28011)
        try:
            sizes = []
            for _ in range(6):
                self.click(window, RESCAN)
                time.sleep(1.3)
                sizes.append(resident_kib(program.pid))
        finally:
            flood.stop()
        # Under AddressSanitizer freed memory waits in quarantine, so resident memory says nothing.
        if b"__asan_init" not in ds.QUELLMARK.read_bytes():
            self.assertLess(sizes[-1] - sizes[0], 8 * 1024, sizes)
        self.click(window, CLOSE)
        self.assertEqual(program.wait(timeout=20), 0)


if __name__ == "__main__":
    if not SCAN.exists() or not EMULATOR.exists():
        print("quellmark-scan or quellmark-emulator is not built", file=sys.stderr)
        sys.exit(1)
    unittest.main()
