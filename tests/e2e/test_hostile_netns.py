#!/usr/bin/env python3
"""What one host on the LAN, or another program of this machine, can do to a pass, in network
namespaces: made-up replies sent straight to our port (never having seen a probe), a drip of
replies that would keep a pass waiting, our port held by another program, and two scans of the
same user at once.

Topology, all in namespaces this script creates (names carry the script's pid) and deletes again:

    host namespace                          device namespaces
    qma0 10.203.1.1/24  <--- veth --->  eth0 10.203.1.2/24, 10.203.1.66/24   (net A: a device
                                                                               and the hostile host)
    qmb0 10.203.2.1/24  <--- veth --->  eth0 10.203.2.2/24                    (net B: a device)

The hostile host is a small Python sender in net A with an address of its own (10.203.1.66). It
sends to 10.203.1.1:28011 only, for a bounded time and count. Nothing is created in, or routed
through, the namespace this script starts in.

Needs root (network namespaces and veth links). Without root: skipped, unless CI is set.
Needs: python3, iproute2.
"""

import atexit
import json
import os
import socket
import subprocess
import sys
import time
import unittest

from quellmark_e2e import (add_namespaces, veth_link, delete_namespaces, delete_stale_namespaces, devices_config,
                           Emulator, ip, netns_prefix, run_namespace_tests, run_scan, SCAN)

PREFIX = "qmh-"
RUN = f"{PREFIX}{os.getpid()}-"
HOST, NET_A, NET_B = RUN + "h", RUN + "a", RUN + "b"
HOSTILE = "10.203.1.66"

A1 = {"description": "Net A device", "model": "QM-500W", "ip": "10.203.1.20", "mac": "02-51-4D-0A-00-01"}
B1 = {"description": "Net B device", "model": "QM-1200 AV", "ip": "10.203.2.20", "mac": "02-51-4D-0B-00-01"}

# The hostile host: sends its replies to the scanner's port in rounds until it is stopped, at most
# LIMIT seconds. Modes: "distinct" (20 made-up devices a round, some with addresses no device has),
# "copies" (50 copies of one reply a round), "drip" (one new made-up device every 0.9 s).
SENDER = r"""
import socket, sys, time
mode, source, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])

def reply(n, address):
    mac = bytes([0x0E, 0, 0, 0, n >> 8 & 255, n & 255])
    return (b"\x00\x02" + socket.inet_aton(address) + mac + b"Fake".ljust(20, b"\0")
            + b"Made up".ljust(128, b"\0"))

odd = ["127.0.0.1", "0.0.0.0", "255.255.255.255"]
distinct = [reply(n, odd[n] if n < 3 else f"10.203.1.{100 + n}") for n in range(20)]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((source, 0))
until = time.monotonic() + limit
n = 0
while time.monotonic() < until:
    if mode == "distinct":
        batch, pause = distinct, 0.005
    elif mode == "copies":
        batch, pause = [distinct[5]] * 50, 0.005
    else:
        batch, pause = [reply(1000 + n, "10.203.1.200")], 0.9
    for datagram in batch:
        try:
            s.sendto(datagram, ("10.203.1.1", 28011))
        except OSError:
            pass
    n += 1
    time.sleep(pause)
"""


def delete_our_namespaces():
    delete_namespaces(HOST, NET_A, NET_B)


def build_topology():
    add_namespaces(HOST, NET_A, NET_B)
    for link, net, subnet in (("qma0", NET_A, 1), ("qmb0", NET_B, 2)):
        veth_link(HOST, link, net, f"10.203.{subnet}.1", f"10.203.{subnet}.2")
    ip("-n", NET_A, "addr", "add", f"{HOSTILE}/24", "dev", "eth0")


class HostileSender:
    """The hostile host of net A, sending until stopped (at most `limit` seconds)."""

    def __init__(self, mode, limit=30):
        self._process = subprocess.Popen(netns_prefix(NET_A) + [sys.executable, "-c", SENDER, mode, HOSTILE,
                                                                str(limit)])
        time.sleep(0.3)  # sending already when the scan starts

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._process.terminate()
        self._process.wait()
        return False


def timed_scan(*args):
    started = time.monotonic()
    result = run_scan("--json", "--interface", "qma0", "--interface", "qmb0", *args, netns=HOST)
    return result, time.monotonic() - started


class HostileNetworkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        delete_stale_namespaces(PREFIX)
        atexit.register(delete_our_namespaces)
        build_topology()

    @classmethod
    def tearDownClass(cls):
        delete_our_namespaces()

    def setUp(self):
        self.a = Emulator("--allow-any-source", netns=NET_A, config_text=devices_config(A1))
        self.addCleanup(self.a.stop)
        self.b = Emulator("--allow-any-source", netns=NET_B, config_text=devices_config(B1))
        self.addCleanup(self.b.stop)

    def test_one_host_cannot_hide_the_devices(self):
        for mode in ("distinct", "copies"):
            with HostileSender(mode):
                result, seconds = timed_scan()
            self.assertEqual(result.returncode, 0, result.stderr)
            devices = json.loads(result.stdout)
            print(f"pass under a flood of made-up replies ({mode}): {seconds:.2f} s, {len(devices)} rows",
                  file=sys.stderr)
            self.assertIn(A1, devices, mode)
            self.assertIn(B1, devices, mode)
            self.assertLessEqual(len(devices), 20, mode)
            for device in devices:
                self.assertNotIn(device["ip"], ("127.0.0.1", "0.0.0.0", "255.255.255.255"), mode)
            # A second after the last device at most; the flood never restarts the wait for long.
            self.assertLess(seconds, 4.5, mode)

    def test_a_drip_of_replies_does_not_stretch_the_pass(self):
        with HostileSender("drip"):
            result, seconds = timed_scan()
        self.assertEqual(result.returncode, 0, result.stderr)
        devices = json.loads(result.stdout)
        print(f"pass under a drip of one reply every 0.9 s: {seconds:.2f} s, {len(devices)} rows", file=sys.stderr)
        self.assertIn(A1, devices)
        self.assertIn(B1, devices)
        # Three seconds after the probe at most, whatever keeps coming (it was 19 s).
        self.assertLess(seconds, 4.5)

    def test_our_port_held_by_another_program_is_named(self):
        holder = subprocess.Popen(netns_prefix(HOST) + [sys.executable, "-c",
                                  "import socket, time\n"
                                  "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                  "s.bind(('0.0.0.0', 28011))\n"
                                  "print('bound', flush=True)\n"
                                  "time.sleep(60)\n"], stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"bound")
            result, _ = timed_scan()
        finally:
            holder.kill()
            holder.wait()
            holder.stdout.close()
        self.assertEqual(result.returncode, 3)
        self.assertIn(b"port 28011 is in use by another program", result.stderr)

    def test_two_scans_of_one_user_take_turns(self):
        argv = netns_prefix(HOST) + [str(SCAN), "--json", "--interface", "qma0", "--interface", "qmb0"]
        started = time.monotonic()
        scans = [subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(2)]
        outputs = [scan.communicate(timeout=30) for scan in scans]
        seconds = time.monotonic() - started
        print(f"two scans of one user started together: {seconds:.2f} s for both", file=sys.stderr)
        for scan, (out, err) in zip(scans, outputs):
            self.assertEqual(scan.returncode, 0, err)
            self.assertEqual(json.loads(out), [A1, B1])
        # One pass after the other: about a second each.
        self.assertLess(seconds, 6)


if __name__ == "__main__":
    sys.exit(run_namespace_tests())
