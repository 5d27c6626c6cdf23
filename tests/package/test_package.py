#!/usr/bin/env python3
"""The Debian package as a user gets it. CPack makes it from the build tree in
$QUELLMARK_BUILD_DIR; the tests read its file list and control fields, unpack it into a temporary
root and run each program from there, follow the desktop entry to its program and icons, and check
the desktop entry, the metainfo, the manual pages and the package itself with the tools that
distributions use (desktop-file-validate, appstreamcli, man, lintian). The completions run in the
shells they are written for.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parents[1]
BUILD_DIR = pathlib.Path(os.environ.get("QUELLMARK_BUILD_DIR", REPO / "build"))
VERSION = os.environ.get("QUELLMARK_VERSION", "")
SKIP_EXIT = 77

PROGRAMS = ["quellmark", "quellmark-scan", "quellmark-emulator"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
APP_ID = "io.github.quellmark.quellmark"

# Every file the package holds, and nothing else: no test, benchmark, fuzzer, library or header.
EXPECTED_FILES = (
    {f"usr/bin/{p}" for p in PROGRAMS}
    | {f"usr/share/man/man1/{p}.1.gz" for p in PROGRAMS}
    | {f"usr/share/bash-completion/completions/{p}" for p in PROGRAMS}
    | {f"usr/share/icons/hicolor/{s}x{s}/apps/quellmark.png" for s in ICON_SIZES}
    | {
        "usr/share/icons/hicolor/scalable/apps/quellmark.svg",
        "usr/share/applications/quellmark.desktop",
        f"usr/share/metainfo/{APP_ID}.metainfo.xml",
        "usr/share/zsh/vendor-completions/_quellmark",
        "usr/share/doc/quellmark/copyright",
        "usr/share/doc/quellmark/changelog.gz",
        "usr/share/doc/quellmark/README.md",
        "usr/share/doc/quellmark/examples/sample-devices.conf",
    }
)


def run(argv, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", 300)
    return subprocess.run([str(a) for a in argv], **kwargs)


def png_size(path):
    """Width and height from a PNG's header chunk."""
    data = pathlib.Path(path).read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def desktop_entry(path):
    """The keys of a desktop file's [Desktop Entry] group."""
    entry, group = {}, None
    for line in pathlib.Path(path).read_text().splitlines():
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    return entry


class Package:
    """The package built once for all tests, unpacked into a temporary root."""

    def __init__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="qm-package-"))
        made = run(["cpack", "-G", "DEB", "--config", BUILD_DIR / "CPackConfig.cmake", "-B", self.dir], timeout=600)
        debs = sorted(self.dir.glob("quellmark_*.deb"))
        if made.returncode != 0 or len(debs) != 1:
            raise RuntimeError(f"cpack made no package:\n{made.stdout}\n{made.stderr}")
        self.deb = debs[0]
        self.root = self.dir / "root"
        run(["dpkg-deb", "-x", self.deb, self.root], check=True)
        listing = run(["dpkg-deb", "-c", self.deb], check=True).stdout.splitlines()
        # Lines: MODE OWNER SIZE DATE TIME ./PATH[ -> TARGET]
        self.entries = [line.split(None, 5) for line in listing]

    def path(self, relative):
        return self.root / relative

    def files(self):
        return {e[5][2:] for e in self.entries if not e[0].startswith("d")}

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name], check=True).stdout.strip()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


package = None


def setUpModule():
    global package
    package = Package()


def tearDownModule():
    if package:
        package.close()


def require(test, *tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        test.skipTest("missing: " + " ".join(missing) + " (./scripts/setup-debian.sh installs them)")


class Contents(unittest.TestCase):
    def test_the_package_holds_exactly_the_installed_files(self):
        files = package.files()
        self.assertEqual(sorted(files - EXPECTED_FILES), [], "files that should not be installed")
        self.assertEqual(sorted(EXPECTED_FILES - files), [], "files missing from the package")
        for mode, owner, *_ in package.entries:
            self.assertEqual(owner, "root/root")
            self.assertIn(mode, ("drwxr-xr-x", "-rwxr-xr-x", "-rw-r--r--"))

    def test_control_fields(self):
        self.assertEqual(package.field("Package"), "quellmark")
        self.assertEqual(package.field("Version"), VERSION)
        self.assertEqual(package.field("Section"), "net")
        self.assertIn("Quellmark", package.field("Maintainer"))
        self.assertEqual(package.deb.name, f"quellmark_{VERSION}_{package.field('Architecture')}.deb")
        depends = package.field("Depends")
        # Computed from the binaries: the C library and Qt's widgets, which the desktop program
        # links; plus Qt's platform plugins, which nothing links.
        for name in ("libc6", "libstdc++6", "libqt6widgets6", "qt6-qpa-plugins"):
            self.assertRegex(depends, rf"(^|, ){re.escape(name)}\b")
        summary, _, long_text = package.field("Description").partition("\n")
        self.assertTrue(summary)
        self.assertGreater(len(long_text.split()), 20)

    def test_each_program_runs_from_the_package(self):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        for program in PROGRAMS:
            with self.subTest(program=program):
                binary = package.path(f"usr/bin/{program}")
                version = run([binary, "--version"], env=env, timeout=30)
                self.assertEqual((version.returncode, version.stdout), (0, f"{program} {VERSION}\n"),
                                 version.stderr)
                usage = run([binary, "--help"], env=env, timeout=30)
                self.assertEqual(usage.returncode, 0, usage.stderr)
                self.assertIn(f"Usage: {program}", usage.stdout)
                # Nothing of the build tree is needed at run time.
                self.assertNotIn(str(BUILD_DIR), run(["readelf", "-d", binary]).stdout)

    def test_the_desktop_program_starts_from_the_package(self):
        env = dict(os.environ, QUELLMARK_BIN_DIR=str(package.path("usr/bin")))
        result = run([sys.executable, HERE / "installed_start.py", "-v"], env=env, timeout=240,
                     capture_output=False)
        if result.returncode == SKIP_EXIT:
            self.skipTest("no private network namespace or no desktop tools for the start")
        self.assertEqual(result.returncode, 0)


class DesktopIntegration(unittest.TestCase):
    def setUp(self):
        self.entry_path = package.path("usr/share/applications/quellmark.desktop")
        self.entry = desktop_entry(self.entry_path)

    def test_exec_and_icon_resolve_inside_the_package(self):
        program = self.entry["Exec"].split()[0]
        self.assertNotIn("/", program, "Exec names the program, found on PATH")
        self.assertTrue(os.access(package.path(f"usr/bin/{program}"), os.X_OK), program)
        icon = self.entry["Icon"]
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(package.path(f"usr/share/icons/hicolor/{size}x{size}/apps/{icon}.png")),
                                 (size, size))
        svg = ET.parse(package.path(f"usr/share/icons/hicolor/scalable/apps/{icon}.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(svg.get("viewBox").split(), ["0", "0", "64", "64"])

    def test_desktop_entry_is_valid_without_hints(self):
        require(self, "desktop-file-validate")
        result = run(["desktop-file-validate", self.entry_path])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_metainfo_is_valid_and_names_this_release(self):
        require(self, "appstreamcli")
        path = package.path(f"usr/share/metainfo/{APP_ID}.metainfo.xml")
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic", "--no-color", path])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EWIP]: ", "appstreamcli has remarks")
        component = ET.parse(path).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("project_license"), "MIT")
        launchable = component.find("launchable[@type='desktop-id']").text
        self.assertTrue(package.path(f"usr/share/applications/{launchable}").exists(), launchable)
        self.assertEqual(component.find("releases/release").get("version"), VERSION)
        self.assertTrue(component.findtext("screenshots/screenshot/image", "").startswith("https://"))


class Documentation(unittest.TestCase):
    def manual_text(self, program):
        page = package.path(f"usr/share/man/man1/{program}.1.gz")
        result = run(["man", "--warnings", "--nh", "--nj", "-E", "UTF-8", "-l", page],
                     env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""))
        self.assertEqual((result.returncode, result.stderr), (0, ""), f"man -l {program}")
        # Plain text to search: no overstrike bold, ASCII hyphens.
        text = re.sub(r".\x08", "", result.stdout)
        return text.replace("\u2010", "-").replace("\u2212", "-")

    def test_each_manual_page_renders_cleanly_and_documents_every_option(self):
        require(self, "man")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        for program in PROGRAMS:
            with self.subTest(program=program):
                text = self.manual_text(program)
                for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES"):
                    self.assertRegex(text, rf"(?m)^{section}$")
                self.assertIn(f"Quellmark {VERSION}", text)
                usage = run([package.path(f"usr/bin/{program}"), "--help"], env=env, timeout=30).stdout
                option = r"(?<![\w-])--?[A-Za-z][\w-]*"
                offered = set(re.findall(option, usage))
                self.assertIn("--version", offered)
                self.assertEqual(sorted(offered - set(re.findall(option, text))), [],
                                 f"options of {program} --help missing from its manual page")
                # The first example is the demonstration on loopback, with the emulator.
                examples = text.split("\nEXAMPLES\n", 1)[1]
                self.assertIn("quellmark-emulator --listen 127.255.255.255", examples)
                self.assertIn("--interface lo", examples)
                self.assertNotIn("--allow-any-source", examples)

    def test_the_runtime_files_and_the_emulators_safety_are_documented(self):
        require(self, "man")
        self.assertIn("XDG_RUNTIME_DIR", self.manual_text("quellmark").split("\nFILES\n", 1)[1])
        self.assertRegex(self.manual_text("quellmark").split("\nFILES\n", 1)[1], r"\.lock")
        emulator = self.manual_text("quellmark-emulator")
        self.assertRegex(emulator, r"(?m)^SAFETY$")
        self.assertIn("loopback", emulator.split("\nSAFETY\n", 1)[1].split("\nOPTIONS\n", 1)[0])


class Completion(unittest.TestCase):
    BASH_CASES = [
        # (command line before the cursor, what must be offered, what must not)
        (["quellmark-scan", "--"], {"--interface", "--json", "--verbose", "--no-header", "--version"}, {"--config"}),
        (["quellmark", "--"], {"--interface", "--verbose", "--help"}, {"--json", "--config"}),
        (["quellmark-emulator", "--ans"], {"--answer-by"}, set()),
        (["quellmark-emulator", "--answer-by", ""], {"unicast", "directed", "limited"}, set()),
        (["quellmark", "-i", "l"], {"lo"}, set()),
        (["quellmark-scan", "--interface", ""], set(os.listdir("/sys/class/net")), set()),
        (["quellmark-scan", "--json", "--interface", "l"], {"lo"}, {"--json"}),
    ]

    def test_bash_offers_options_and_interface_names(self):
        require(self, "bash")
        framework = pathlib.Path("/usr/share/bash-completion/bash_completion")
        if not framework.exists():
            self.skipTest("bash-completion is not installed")
        for words, offered, not_offered in self.BASH_CASES:
            with self.subTest(words=words):
                script = package.path(f"usr/share/bash-completion/completions/{words[0]}")
                line = " ".join(words)
                program = (f'source {framework}; source "{script}"; '
                           f'COMP_WORDS=({" ".join(repr(w) for w in words)}); COMP_CWORD={len(words) - 1}; '
                           f'COMP_LINE={line!r}; COMP_POINT=${{#COMP_LINE}}; '
                           f'$(complete -p {words[0]} | sed "s/.*-F \\([^ ]*\\) .*/\\1/") '
                           f'{words[0]} {words[-1]!r} {words[-2]!r}; printf "%s\\n" "${{COMPREPLY[@]}}"')
                result = run(["bash", "-c", program])
                self.assertEqual(result.returncode, 0, result.stderr)
                reply = set(result.stdout.split())
                self.assertLessEqual(offered, reply)
                self.assertFalse(reply & not_offered, reply & not_offered)

    ZSH_CASES = [
        ("quellmark -", {"--interface", "--verbose", "--help", "--version"}, {"--json"}),
        ("quellmark-scan --", {"--interface", "--json", "--no-header", "--verbose"}, {"--config"}),
        ("quellmark-emulator --", {"--config", "--answer-by", "--allow-any-source", "--flood", "--quiet"}, {"--json"}),
        ("quellmark-emulator --answer-by ", {"unicast", "directed", "limited"}, set()),
        ("quellmark --interface ", set(os.listdir("/sys/class/net")), {"--verbose"}),
    ]

    def test_zsh_offers_options_and_interface_names(self):
        require(self, "zsh")
        folder = package.path("usr/share/zsh/vendor-completions")
        self.assertEqual((folder / "_quellmark").read_text().splitlines()[0], "#compdef " + " ".join(PROGRAMS))
        for line, offered, not_offered in self.ZSH_CASES:
            with self.subTest(line=line):
                result = run(["zsh", "-f", HERE / "zsh_complete.zsh", folder, line], timeout=60)
                self.assertEqual(result.returncode, 0, result.stderr)
                # What the terminal showed after the typed line: the listing, then the prompt again.
                shown = result.stdout.replace("\r", "").split(line, 1)[-1]
                self.assertNotIn("_arguments:", shown)
                words = set(re.findall(r"[\w-]+", shown))
                self.assertLessEqual(offered, words, shown)
                self.assertFalse(words & not_offered, shown)


class Lint(unittest.TestCase):
    def test_lintian_reports_no_error_and_no_warning(self):
        require(self, "lintian")
        result = run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", package.deb])
        print(f"\nlintian: {package.deb.name}, {package.deb.stat().st_size} bytes\n{result.stdout}", file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")


if __name__ == "__main__":
    for tool in ("cpack", "dpkg-deb", "readelf"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing: no package can be made here", file=sys.stderr)
            sys.exit(SKIP_EXIT)
    if not VERSION:
        print("QUELLMARK_VERSION is not set (run through ctest)", file=sys.stderr)
        sys.exit(2)
    unittest.main()
