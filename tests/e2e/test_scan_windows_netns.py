#!/usr/bin/env python3
"""quellmark-scan.exe under Wine, in network namespaces, answered by the Linux quellmark-emulator.

Topology, all in namespaces this script creates (names carry the script's pid) and deletes again:

    host namespace (Wine's server runs here)    device namespaces
    qmw0 10.211.1.1/24  <--- veth --->  eth0 10.211.1.2/24   (net A)
    qmx0 10.211.2.1/24  <--- veth --->  eth0 10.211.2.2/24   (net B)

Each scan of the Windows program is held against the Linux quellmark-scan run in the same
namespace with the same arguments: the same devices, texts and order. Device texts with bytes
outside ASCII are given in Windows-1252, which both read alike (Linux reads bytes that are no UTF-8
as Windows-1252; Wine's ANSI code page is 1252). The adapters are named by their Linux names, which
Wine reports as their descriptions and friendly names; without --interface an adapter is scanned
only when the registry's network adapter class marks it physical.

Needs root (namespaces, veth), Wine, and both builds: QUELLMARK_WINDOWS_BIN_DIR holds
quellmark-scan.exe and list_adapters.exe, QUELLMARK_BIN_DIR the Linux quellmark-scan and
quellmark-emulator. Without root: skipped, unless CI is set (see quellmark_e2e.run_namespace_tests).
"""

import atexit
import json
import os
import pathlib
import sys
import unittest

from quellmark_e2e import (add_namespaces, delete_namespaces, delete_stale_namespaces, devices_config,
                           EMULATOR, Emulator, run_namespace_tests, run_scan, SKIP_EXIT,
                           veth_link)
from wine_prefix import NamespacePrefix, wine_available

WINDOWS_BIN = pathlib.Path(os.environ.get("QUELLMARK_WINDOWS_BIN_DIR", "build-windows/bin"))
SCAN_EXE = WINDOWS_BIN / "quellmark-scan.exe"
LIST_ADAPTERS = WINDOWS_BIN / "list_adapters.exe"
CLASS_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\Class\{4D36E972-E325-11CE-BFC1-08002BE10318}"

PREFIX = "qmwin-"
RUN = f"{PREFIX}{os.getpid()}-"
HOST, NET_A, NET_B = RUN + "h", RUN + "a", RUN + "b"

A1 = {"description": "Living room", "model": "QM-500W", "ip": "10.211.1.20", "mac": "02-51-4D-0A-00-01"}
# Windows-1252 bytes: "Küche €" and "Café".
A2 = {"description": "K\\xFCche \\x80", "model": "Caf\\xE9", "ip": "10.211.1.21", "mac": "02-51-4D-0A-00-02"}
A2_SHOWN = {"description": "K\u00fcche \u20ac", "model": "Caf\u00e9", "ip": "10.211.1.21", "mac": "02-51-4D-0A-00-02"}
B1 = {"description": "Net B first", "model": "QM-1200 AV", "ip": "10.211.2.20", "mac": "02-51-4D-0B-00-01"}
# A device that answers by broadcast, as one outside the computer's subnet must.
F1 = {"description": "Factory default", "model": "QM-500W", "ip": "192.168.79.2", "mac": "02-51-4D-0F-00-01"}


def delete_our_namespaces():
    delete_namespaces(HOST, NET_A, NET_B)


def build_topology():
    add_namespaces(HOST, NET_A, NET_B)
    veth_link(HOST, "qmw0", NET_A, "10.211.1.1", "10.211.1.2")
    veth_link(HOST, "qmx0", NET_B, "10.211.2.1", "10.211.2.2")


def interface_args(*names):
    args = []
    for name in names:
        args += ["--interface", name]
    return args


class WindowsScanTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        delete_stale_namespaces(PREFIX)
        atexit.register(delete_our_namespaces)
        build_topology()
        cls.wine = NamespacePrefix(HOST)
        atexit.register(cls.wine.close)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        delete_our_namespaces()

    def emulator(self, net, *devices, mode="unicast"):
        return Emulator("--allow-any-source", "--answer-by", mode, netns=net, config_text=devices_config(*devices))

    def scan_windows(self, *args):
        result = self.wine.run(SCAN_EXE, *args)
        # Windows writes its standard streams in text mode: lines end in CR LF.
        return result.returncode, result.stdout.replace(b"\r\n", b"\n"), result.stderr.replace(b"\r\n", b"\n")

    def assert_same_as_linux(self, *args):
        """Scans with both programs; checks they agree and exit 0, returns the Windows output."""
        code, out, err = self.scan_windows(*args)
        linux = run_scan(*args, netns=HOST)
        self.assertEqual(code, 0, err.decode(errors="replace"))
        self.assertEqual(linux.returncode, 0, linux.stderr.decode(errors="replace"))
        self.assertEqual(out.decode("utf-8"), linux.stdout.decode("utf-8"))
        return out.decode("utf-8")

    def test_unicast_replies_over_two_adapters_match_linux(self):
        with self.emulator(NET_A, A1, A2), self.emulator(NET_B, B1):
            out = self.assert_same_as_linux("--json", *interface_args("qmw0", "qmx0"))
            self.assertEqual(json.loads(out), [A1, A2_SHOWN, B1])
            self.assert_same_as_linux(*interface_args("qmx0", "qmw0"))

    def test_replies_by_broadcast_are_taken(self):
        # Windows hands the socket bound to the adapter's address the broadcasts that reach the
        # adapter; Wine does the same on Linux.
        for mode, address in (("limited", "255.255.255.255"), ("directed", "10.211.1.255")):
            with self.subTest(mode=mode), self.emulator(NET_A, F1, mode=mode) as device:
                out = self.assert_same_as_linux("--json", *interface_args("qmw0"))
                self.assertEqual(json.loads(out), [F1])
                self.assertIn(f"answering {address}:28011", device.log())

    def test_without_interface_only_adapters_marked_physical_are_scanned(self):
        with self.emulator(NET_A, A1), self.emulator(NET_B, B1):
            code, out, err = self.scan_windows("--json")
            self.assertEqual((code, out), (3, b"[]\n"), err)
            self.assertIn(b"no physical network adapter found", err)

            listed = self.wine.run(LIST_ADAPTERS)
            self.assertEqual(listed.returncode, 0, listed.stderr)
            guids = {fields[1]: fields[0] for fields in
                     (line.split("\t") for line in listed.stdout.decode().replace("\r\n", "\n").splitlines())}
            self.assertIn("qmw0", guids)
            # qmx0 gets a key without the physical bit, qmw0 one with it, behind a gap.
            for key, name, characteristics in (("0000", "qmx0", "0x1"), ("0002", "qmw0", "0x4")):
                for value, kind, data in (("NetCfgInstanceId", "REG_SZ", guids[name]),
                                          ("Characteristics", "REG_DWORD", characteristics)):
                    added = self.wine.run("reg", "add", f"{CLASS_KEY}\\{key}", "/v", value, "/t", kind, "/d", data, "/f")
                    self.assertEqual(added.returncode, 0, added.stdout + added.stderr)
            code, out, err = self.scan_windows("--json")
            self.assertEqual(code, 0, err)
            self.assertEqual(json.loads(out), [A1])

    def test_two_scans_at_once_take_turns_at_the_port(self):
        with self.emulator(NET_A, A1):
            scans = [self.wine.start(SCAN_EXE, "--json", "--interface", "qmw0") for _ in range(2)]
            for scan in scans:
                out, err = scan.communicate(timeout=60)
                self.assertEqual(scan.returncode, 0, err)
                self.assertEqual(json.loads(out), [A1])

    def test_a_name_that_is_no_adapter_is_a_mistake_to_report(self):
        # A name outside the ANSI code page (adapters have localised names) reaches the program
        # whole and is reported in UTF-8.
        for name in ("qm-nosuch0", "qm-\u0441\u0435\u0442\u044c-\u00e4"):
            with self.subTest(name=name):
                code, out, err = self.scan_windows("--interface", name)
                self.assertEqual(code, 3)
                self.assertIn(f'no network interface named "{name}"'.encode(), err)


def main():
    if not wine_available() or not SCAN_EXE.exists() or not LIST_ADAPTERS.exists() or not EMULATOR.exists():
        print(f"needs Wine, {SCAN_EXE}, {LIST_ADAPTERS} and {EMULATOR}", file=sys.stderr)
        return 1 if os.environ.get("CI") else SKIP_EXIT
    return run_namespace_tests()


if __name__ == "__main__":
    sys.exit(main())
