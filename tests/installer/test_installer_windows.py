#!/usr/bin/env python3
"""The Windows installer as an administrator deploys it, under Wine in a fresh prefix of its own.

The installer comes from the build's `package` target; an older version to upgrade from, and (while
the build has no desktop program) one with a stand-in quellmark.exe, come from the same
BuildInstaller.cmake. Every installation is silent (msiexec /qn). Wine has no firewall: a fake
netsh.exe in the prefix logs what the installer asks for, and the rules are replayed from that log.

Wine's server and the installers run inside `unshare -rn` (a network namespace holding only
loopback) when the kernel allows it; nothing here sends anything in any case. The prefix and its
server are gone at the end.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

REPO = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("QUELLMARK_WINDOWS_BUILD_DIR", REPO / "build-windows"))
VERSION = os.environ.get("QUELLMARK_VERSION", "")
PROGRAMS = [p for p in os.environ.get("QUELLMARK_INSTALLER_PROGRAMS", "quellmark-scan").split(",") if p]
FAKE_NETSH = pathlib.Path(os.environ.get("QUELLMARK_FAKE_NETSH", BUILD / "bin" / "fake_netsh.exe"))
BUILD_INSTALLER = REPO / "packaging" / "windows" / "BuildInstaller.cmake"
WINE_RUN = REPO / "scripts" / "wine-run.sh"
SERVER = pathlib.Path("/usr/lib/wine/wineserver64")
OLDER_VERSION = "0.0.1"
SKIP_EXIT = 77

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
INSTALL_DIR = r"C:\Program Files\Quellmark"

IN_PRIVATE_NAMESPACE = os.environ.get("QM_INSTALLER_PRIVATE_NETNS") == "1"


def enter_private_namespace():
    if IN_PRIVATE_NAMESPACE or not shutil.which("unshare"):
        return
    if subprocess.run(["unshare", "-rn", "true"], capture_output=True).returncode == 0:
        env = dict(os.environ, QM_INSTALLER_PRIVATE_NETNS="1")
        sys.stdout.flush()
        os.execvpe("unshare", ["unshare", "-rn", sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def build_installer(version, program_dir, programs, work_dir):
    output = work_dir / f"quellmark-{version}-{'-'.join(programs)}.msi"
    subprocess.run(["cmake", f"-DVERSION={version}", f"-DPROGRAM_DIR={program_dir}", f"-DPROGRAMS={';'.join(programs)}",
                    f"-DSTAGE_DIR={work_dir / 'stage'}", f"-DOUTPUT={output}", "-P", str(BUILD_INSTALLER)],
                   check=True, capture_output=True)
    return output


def msi_rows(installer, table):
    """A table of an installer as rows of fields (msiinfo's export, without its three header lines)."""
    export = subprocess.run(["msiinfo", "export", str(installer), table], check=True, capture_output=True, text=True)
    return [line.split("\t") for line in export.stdout.splitlines()[3:]]


class FreshPrefix:
    """A Wine prefix made for this test alone, with the fake netsh.exe in place of Wine's."""

    def __init__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="qm-installer-"))
        self.path = self.dir / "prefix"
        self.env = dict(os.environ, QUELLMARK_WINEPREFIX=str(self.path), WINEPREFIX=str(self.path))
        self.system32 = self.path / "drive_c" / "windows" / "system32"

    def boot(self):
        """Makes the prefix (scripts/wine-run.sh does on first use) and puts the fake netsh.exe in."""
        started = time.monotonic()
        self.run("cmd", "/c", "exit", timeout=300)
        self.boot_seconds = time.monotonic() - started
        # Wine's netsh.exe is a file of Wine's own: unlinked, not overwritten, and the copy preferred.
        (self.system32 / "netsh.exe").unlink()
        shutil.copyfile(FAKE_NETSH, self.system32 / "netsh.exe")
        self.run("reg", "add", r"HKCU\Software\Wine\DllOverrides", "/v", "netsh.exe", "/d", "native", "/f")
        # Windows has its installer cache from the start; Wine makes it with the first installation.
        (self.path / "drive_c" / "windows" / "Installer").mkdir(exist_ok=True)

    def run(self, *args, timeout=120):
        return subprocess.run([str(WINE_RUN)] + [str(a) for a in args], env=self.env, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=timeout)

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\", windows_path
        return self.path / "drive_c" / windows_path[3:].replace("\\", "/")

    def files(self):
        drive = self.path / "drive_c"
        return {str(p.relative_to(drive)) for p in drive.rglob("*")}

    def registry(self):
        """The machine's and the user's registry as text."""
        text = ""
        for root in ("HKLM", "HKCU"):
            export = self.dir / f"{root}.reg"
            self.run("reg", "export", root, f"Z:{export}", "/y")
            text += export.read_bytes().decode("utf-16", errors="replace")
            export.unlink()
        return text

    def close(self):
        server = str(SERVER) if SERVER.exists() else "wineserver"
        subprocess.run([server, "-k"], env=self.env, capture_output=True)
        subprocess.run([server, "-w"], env=self.env, capture_output=True, timeout=30)
        shutil.rmtree(self.dir, ignore_errors=True)


def parse_reg_query(text):
    """`reg query KEY /s` as {subkey: {value name: value}}."""
    keys, current = {}, None
    for line in text.splitlines():
        if line.startswith("HKEY_"):
            current = keys.setdefault(line.strip(), {})
        elif current is not None and line.startswith("    "):
            fields = line.strip().split("    ")
            if len(fields) >= 2:
                current[fields[0]] = fields[2] if len(fields) > 2 else ""
    return keys


class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="qm-installers-"))
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        # The package target, as a developer or CI runs it: exactly one installer in the folder.
        subprocess.run(["cmake", "--build", str(BUILD), "--target", "package"], check=True, capture_output=True)
        installers = list((BUILD / "package").iterdir())
        if len(installers) != 1 or installers[0].name != f"quellmark-{VERSION}-x64.msi":
            raise AssertionError(f"the package folder holds {[p.name for p in installers]}")
        cls.installer = installers[0]
        cls.older = build_installer(OLDER_VERSION, BUILD / "bin", PROGRAMS, cls.work)
        if "quellmark" in PROGRAMS:
            cls.desktop_installer = cls.installer
        else:
            # No desktop program in this build yet: a copy of quellmark-scan.exe stands in for it.
            stand_in = cls.work / "stand-in"
            stand_in.mkdir()
            shutil.copyfile(BUILD / "bin" / "quellmark-scan.exe", stand_in / "quellmark-scan.exe")
            shutil.copyfile(BUILD / "bin" / "quellmark-scan.exe", stand_in / "quellmark.exe")
            cls.desktop_installer = build_installer(VERSION, stand_in, ["quellmark-scan", "quellmark"], cls.work)
        cls.prefix = FreshPrefix()
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        print(f"\nfresh prefix in {cls.prefix.boot_seconds:.1f} s; installer {cls.installer.stat().st_size} bytes",
              file=sys.stderr)

    def setUp(self):
        self.netsh_log().unlink(missing_ok=True)
        self.files_before = self.prefix.files()
        self.addCleanup(self.remove_what_is_left)

    def remove_what_is_left(self):
        """After a failed test, the next one starts on a machine without Quellmark."""
        for product_code in self.entries():
            self.msiexec(f"/x{product_code}", "/qn")

    # --- what the installer left on the machine ---

    def msiexec(self, *args):
        """msiexec's exit code and the seconds it took. Wine hands on the low 8 bits of it, and
        its own code for a failure at times (1627 where Windows says 1603): a test tells success
        from failure only."""
        started = time.monotonic()
        result = self.prefix.run("msiexec", *args)
        return result.returncode, time.monotonic() - started

    def entries(self):
        """The Apps & features entries named Quellmark, by product code."""
        query = self.prefix.run("reg", "query", UNINSTALL_KEY, "/s")
        keys = parse_reg_query(query.stdout.decode("utf-8", errors="replace"))
        return {key.rsplit("\\", 1)[1]: values for key, values in keys.items()
                if values.get("DisplayName") == "Quellmark"}

    def installed_files(self):
        folder = self.prefix.unix_path(INSTALL_DIR)
        return sorted(p.name for p in folder.iterdir()) if folder.exists() else []

    def shortcuts(self):
        drive = self.prefix.path / "drive_c"
        return sorted(str(p.relative_to(drive)) for p in drive.rglob("Quellmark.lnk"))

    def netsh_log(self):
        return self.prefix.system32 / "netsh-calls.log"

    def netsh_calls(self):
        log = self.netsh_log()
        return [line.split("\t") for line in log.read_text("utf-8").splitlines()] if log.exists() else []

    def firewall_rules(self):
        """The rules the firewall would hold after the logged calls, as {program: rule}."""
        rules = {}
        for call in self.netsh_calls():
            self.assertEqual(call[:2], ["advfirewall", "firewall"], call)
            fields = dict(field.split("=", 1) for field in call[4:])
            if call[2:4] == ["add", "rule"]:
                rules[fields["name"]] = fields
            elif call[2:4] == ["delete", "rule"]:
                rules.pop(fields["name"], None)
            else:
                self.fail(f"unexpected netsh call {call}")
        return {rule["program"]: {k: v for k, v in rule.items() if k not in ("name", "description")}
                for rule in rules.values()}

    def expected_rules(self, programs):
        return {fr"{INSTALL_DIR}\{program}.exe": {"dir": "in", "action": "allow", "protocol": "UDP",
                                                    "localport": "28011", "remoteip": "localsubnet",
                                                    "program": fr"{INSTALL_DIR}\{program}.exe"}
                for program in programs}

    def assert_nothing_left(self):
        self.assertEqual(self.entries(), {})
        self.assertEqual(self.installed_files(), [])
        self.assertEqual(self.shortcuts(), [])
        self.assertEqual(self.firewall_rules(), {})
        left = self.prefix.files() - self.files_before - {"windows/system32/netsh-calls.log"}
        self.assertEqual(sorted(left), [])
        self.assertNotIn("quellmark", self.prefix.registry().lower())

    # --- the tests ---

    def test_installs_no_service_and_nothing_that_starts_by_itself(self):
        for installer in {self.installer, self.desktop_installer}:
            with self.subTest(installer=installer.name):
                self.assertEqual(msi_rows(installer, "ServiceInstall"), [])
                # No registry values of its own (no Run key); Windows Installer writes the entry.
                self.assertEqual(msi_rows(installer, "Registry"), [])
                self.assertEqual({row[1] for row in msi_rows(installer, "Shortcut")},
                                 {"ProgramMenuFolder"} if installer == self.desktop_installer else set())

    def test_install_upgrade_downgrade_and_uninstall(self):
        self.assertLess(version_tuple(OLDER_VERSION), version_tuple(VERSION))
        expected_files = sorted([f"{p}.exe" for p in PROGRAMS] + ["LICENSE.txt", "README.txt"])

        # An older version first.
        code, _ = self.msiexec("/i", self.older, "/qn")
        self.assertEqual(code, 0)
        self.assertEqual([e["DisplayVersion"] for e in self.entries().values()], [OLDER_VERSION])
        self.assertEqual(self.firewall_rules(), self.expected_rules(PROGRAMS))

        # The upgrade replaces it: one entry, this version's; its rules deleted, this one's added.
        self.netsh_log().unlink()
        code, install_seconds = self.msiexec("/i", self.installer, "/qn")
        self.assertEqual(code, 0)
        entries = self.entries()
        self.assertEqual(len(entries), 1, entries)
        product_code, entry = next(iter(entries.items()))
        self.assertEqual(entry["DisplayVersion"], VERSION)
        self.assertEqual(entry["Publisher"], "The Quellmark developers")
        self.assertEqual(entry["InstallLocation"], INSTALL_DIR + "\\")
        self.assertEqual(entry["UninstallString"], f"MsiExec.exe /X{product_code}")
        self.assertEqual(entry["NoModify"], "0x1")
        self.assertEqual([c[2] for c in self.netsh_calls()], ["delete"] * len(PROGRAMS) + ["add"] * len(PROGRAMS))
        self.assertEqual(self.firewall_rules(), self.expected_rules(PROGRAMS))

        self.assertEqual(self.installed_files(), expected_files)
        installed_scan = self.prefix.unix_path(INSTALL_DIR + r"\quellmark-scan.exe")
        self.assertEqual(installed_scan.read_bytes(), (BUILD / "bin" / "quellmark-scan.exe").read_bytes())
        self.assertEqual(self.prefix.unix_path(INSTALL_DIR + r"\LICENSE.txt").read_bytes(),
                         (REPO / "LICENSE").read_bytes())
        self.assertEqual(self.shortcuts() != [], "quellmark" in PROGRAMS)
        # Apps & features' icon: published with the product, every size from 16 to 256 pixels.
        icon = self.prefix.unix_path(rf"C:\windows\Installer\{product_code}\quellmark.ico").read_bytes()
        self.assertEqual(icon[:4], b"\0\0\1\0")
        self.assertEqual(int.from_bytes(icon[4:6], "little"), 6)

        version = self.prefix.run(INSTALL_DIR + r"\quellmark-scan.exe", "--version")
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertEqual(version.stdout.decode(), f"quellmark-scan {VERSION}\r\n")

        # An older version refuses to go over a newer one.
        code, _ = self.msiexec("/i", self.older, "/qn")
        self.assertNotEqual(code, 0)
        self.assertEqual([e["DisplayVersion"] for e in self.entries().values()], [VERSION])
        self.assertEqual(self.installed_files(), expected_files)

        # Removed with the entry's own uninstall command, made silent.
        program, argument = entry["UninstallString"].split(" ")
        code, uninstall_seconds = self.msiexec(argument, "/qn")
        self.assertEqual((program, code), ("MsiExec.exe", 0))
        self.assert_nothing_left()
        print(f"\ninstall (upgrade) {install_seconds:.2f} s, uninstall {uninstall_seconds:.2f} s under Wine",
              file=sys.stderr)

    def test_desktop_program_has_the_shortcut_and_a_rule_of_its_own(self):
        code, _ = self.msiexec("/i", self.desktop_installer, "/qn")
        self.assertEqual(code, 0)
        shortcuts = self.shortcuts()
        self.assertEqual(len(shortcuts), 1, shortcuts)
        link = (self.prefix.path / "drive_c" / shortcuts[0]).read_bytes()
        self.assertIn((INSTALL_DIR + r"\quellmark.exe").encode("ascii"), link)
        self.assertEqual(self.firewall_rules(), self.expected_rules(["quellmark-scan", "quellmark"]))

        code, _ = self.msiexec("/x", self.desktop_installer, "/qn")
        self.assertEqual(code, 0)
        self.assert_nothing_left()

    def test_a_rule_that_cannot_be_added_rolls_the_installation_back(self):
        refusal = self.prefix.system32 / "netsh-refuses-rules"
        refusal.touch()
        try:
            code, _ = self.msiexec("/i", self.installer, "/qn")
        finally:
            refusal.unlink()
        self.assertNotEqual(code, 0)
        # The first rule is refused; the rollback deletes every rule the installer adds.
        self.assertEqual([c[2] for c in self.netsh_calls()], ["add"] + ["delete"] * len(PROGRAMS))
        self.assert_nothing_left()


if __name__ == "__main__":
    if not VERSION or not WINE_RUN.exists() or not (SERVER.exists() or shutil.which("wineserver")):
        print("skipped: needs the Windows build's environment (run through ctest --preset windows) and Wine")
        sys.exit(SKIP_EXIT)
    if not all(shutil.which(tool) for tool in ("wixl", "msibuild", "msiinfo", "icotool")):
        print("skipped: wixl, msibuild, msiinfo and icotool build and read the installer (./scripts/setup-debian.sh)")
        sys.exit(SKIP_EXIT)
    enter_private_namespace()
    unittest.main()
