#!/usr/bin/env python3
"""Replies sent by broadcast, from devices whose address lies outside the host's subnets, in
network namespaces.

Topology, all in namespaces this script creates (names carry the script's pid) and deletes again:

    host namespace                          device namespaces
    qmf0 10.209.1.1/24  <--- veth --->  eth0 192.168.77.2/24                 (net F: one link)
    qmg0 10.209.3.1/24  <--- veth --->  p0 \\
                                             br0 192.168.78.2/24           (net G: one bridge,
    qmh0 10.209.4.1/24  <--- veth --->  p1 /                                 two host adapters)

The device addresses lie in none of the host's subnets, so a device can answer only by
broadcast. A device stack hears the probe sent to the host subnet's directed broadcast; Linux
hears it only with a broadcast route for that address, which each device namespace gets. The
emulators run with --allow-any-source and --answer-by. Nothing is created in, or routed through,
the namespace this script starts in.

Needs root (network namespaces, veth links, a bridge). Without root: skipped, unless CI is set.
Needs: python3, iproute2.
"""

import atexit
import os
import subprocess
import sys
import unittest

from quellmark_e2e import (add_namespaces, delete_namespaces, delete_stale_namespaces, devices_config,
                           Emulator, ip, run_namespace_tests, scan_interfaces)

PREFIX = "qm9-"
RUN = f"{PREFIX}{os.getpid()}-"
HOST, NET_F, NET_G = RUN + "h", RUN + "f", RUN + "g"

F1 = {"description": "Factory default", "model": "QM-500W", "ip": "192.168.77.2", "mac": "02-51-4D-0F-00-01"}
G1 = {"description": "On the bridge", "model": "QM-1200 AV", "ip": "192.168.78.2", "mac": "02-51-4D-0B-00-01"}


def delete_our_namespaces():
    delete_namespaces(HOST, NET_F, NET_G)


def veth(host_link, host_address, net, peer):
    ip("-n", HOST, "link", "add", host_link, "type", "veth", "peer", "name", peer, "netns", net)
    ip("-n", HOST, "addr", "add", host_address, "dev", host_link)
    ip("-n", HOST, "link", "set", host_link, "up")
    ip("-n", net, "link", "set", peer, "up")


def build_topology():
    add_namespaces(HOST, NET_F, NET_G)
    veth("qmf0", "10.209.1.1/24", NET_F, "eth0")
    ip("-n", NET_F, "addr", "add", "192.168.77.2/24", "dev", "eth0")
    ip("-n", NET_F, "route", "add", "broadcast", "10.209.1.255", "dev", "eth0", "table", "local")

    veth("qmg0", "10.209.3.1/24", NET_G, "p0")
    veth("qmh0", "10.209.4.1/24", NET_G, "p1")
    ip("-n", NET_G, "link", "add", "br0", "type", "bridge")
    for port in ("p0", "p1"):
        ip("-n", NET_G, "link", "set", port, "master", "br0")
    ip("-n", NET_G, "addr", "add", "192.168.78.2/24", "dev", "br0")
    ip("-n", NET_G, "link", "set", "br0", "up")
    for subnet in ("10.209.3.255", "10.209.4.255"):
        ip("-n", NET_G, "route", "add", "broadcast", subnet, "dev", "br0", "table", "local")


class BroadcastReplyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        delete_stale_namespaces(PREFIX)
        atexit.register(delete_our_namespaces)
        build_topology()

    @classmethod
    def tearDownClass(cls):
        delete_our_namespaces()

    def emulator(self, net, mode, *devices):
        return Emulator("--allow-any-source", "--answer-by", mode, netns=net, config_text=devices_config(*devices))

    def test_device_outside_the_subnet_is_listed_when_it_answers_by_broadcast(self):
        for mode in ("limited", "directed"):
            with self.subTest(mode=mode), self.emulator(NET_F, mode, F1) as device:
                self.assertEqual(scan_interfaces(self, HOST, "qmf0"), [F1])
                expected = "255.255.255.255" if mode == "limited" else "10.209.1.255"
                self.assertIn(f"answering {expected}:28011", device.log())

    def test_device_outside_the_subnet_cannot_answer_by_unicast(self):
        # The reason broadcast replies matter: the device has no route back to the prober.
        with self.emulator(NET_F, "unicast", F1):
            self.assertEqual(scan_interfaces(self, HOST, "qmf0"), [])

    def test_broadcast_reply_seen_on_two_adapters_is_listed_once(self):
        # The bridge carries every broadcast to both host adapters: each adapter hears the
        # device's answers to both probes.
        for mode in ("limited", "directed"):
            with self.subTest(mode=mode), self.emulator(NET_G, mode, G1):
                self.assertEqual(scan_interfaces(self, HOST, "qmg0", "qmh0"), [G1])
                self.assertEqual(scan_interfaces(self, HOST, "qmh0", "qmg0"), [G1])

    def test_broadcast_reply_on_an_interface_not_scanned_is_not_taken(self):
        # While qmf0 is scanned, a valid reply is broadcast on net G again and again: it reaches
        # the host on qmg0 and qmh0, which this pass does not scan, so it is not qmf0's.
        reply = (b"\x00\x02" + bytes([192, 168, 78, 2]) + bytes.fromhex(G1["mac"].replace("-", ""))
                 + G1["model"].encode().ljust(20, b"\0") + G1["description"].encode().ljust(128, b"\0"))
        sender = ("import socket, sys, time\n"
                  "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                  "s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)\n"
                  "s.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, b'br0')\n"
                  "end = time.monotonic() + 20\n"
                  "while time.monotonic() < end:\n"
                  "    s.sendto(bytes.fromhex(sys.argv[1]), ('255.255.255.255', 28011))\n"
                  "    time.sleep(0.02)\n")
        broadcaster = subprocess.Popen(["ip", "netns", "exec", NET_G, sys.executable, "-c", sender, reply.hex()])
        try:
            with self.emulator(NET_F, "limited", F1):
                self.assertEqual(scan_interfaces(self, HOST, "qmf0"), [F1])
                # The same broadcasts are taken by a pass that scans the bridge's side.
                self.assertEqual(scan_interfaces(self, HOST, "qmg0"), [G1])
        finally:
            broadcaster.kill()
            broadcaster.wait()


if __name__ == "__main__":
    sys.exit(run_namespace_tests())
