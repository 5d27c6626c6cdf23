#!/usr/bin/env bash
# Installs what Quellmark needs to build, test and run on Debian 12 / Ubuntu 22.04 or later.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake clang pkg-config
  # libraries
  qt6-base-dev libgl-dev libxcb1-dev nlohmann-json3-dev
  # tests and measurements
  libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  iproute2 util-linux procps python3
  # desktop end-to-end tests: a display, a window manager, a tray host, pointer and screenshots
  xvfb openbox trayer xdotool x11-utils imagemagick
  # the startup-notification messages on the X display, read from the system's Python
  python3-xlib
  # the same on Wayland: Qt's Wayland platform, a compositor with a headless backend, screenshots
  qt6-wayland sway grim
  # accessibility end-to-end test: the accessibility bus and a client that reads it
  at-spi2-core dbus python3-pyatspi
  # the Wayland tray test's status-notifier host: D-Bus from the system's Python through Gio
  python3-gi
  # XFCE's panel with its status tray plugin and its settings daemon, on X11: the tray menu as a
  # real desktop's panel shows it
  xfce4-panel xfconf
  # an Arial-metric sans-serif face, so the skin's layout fits as drawn
  fonts-liberation2
  # packaging: manual pages from scdoc, the Debian package and the tools that check it, the shells
  # the completions are tested in; Qt's SVG module for the skin painter's scalable icon
  scdoc dpkg-dev lintian desktop-file-utils appstream man-db bash-completion zsh qt6-svg-dev
  # Windows: the MinGW-w64 cross compiler (posix threads) with GoogleTest's sources to build for
  # it, and Wine to run the Windows programs and tests
  g++-mingw-w64-x86-64-posix googletest wine wine64
  # icotool makes the program's .ico and .cur and the installer's icon; wixl builds the MSI,
  # msibuild amends it and msiinfo reads it (msitools)
  icoutils wixl msitools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
