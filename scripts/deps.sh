#!/usr/bin/env bash
# Installs the Debian packages that building and running Tavelin need (with --test, also what
# its tests and benchmarks need), but only those that are missing. Uses sudo when not root.
set -euo pipefail

packages=(
  # build; ccache is optional and makes rebuilds and other checkouts cheap. Qt's Gui package
  # asks for the OpenGL, EGL and Vulkan headers when it is found, though Tavelin draws with
  # QPainter only.
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libqt6svg6
  qcoro-qt6-dev libsqlite3-dev libcanberra-dev libatspi2.0-dev libglib2.0-dev
  libxcb1-dev libxcb-shape0-dev libxcb-xfixes0-dev libxcb-keysyms1-dev libxcb-xinput-dev libxcb-xtest0-dev libgl-dev libegl-dev libvulkan-dev libxkbcommon-dev
  # covers are scaled row by row while they are decoded
  libpng-dev
  # run: fonts, icons, sounds, perl for the media adapter
  fonts-material-design-icons-iconfont fonts-inter fonts-quicksand fonts-jetbrains-mono
  adwaita-icon-theme sound-theme-freedesktop libcanberra0 perl
  # the tour without a display: virtual screen, compositor, window manager, pointer, screenshots,
  # session and accessibility buses, python3 for its Codex database
  xvfb xauth xcompmgr openbox xdotool x11-utils x11-apps imagemagick
  dbus dbus-x11 at-spi2-core python3
  # packages: what CPack needs to compute dependencies
  dpkg-dev file
)

# Tests, benchmarks and sanitizer builds (`deps.sh --test`).
test_packages=(
  # a real top panel and toolkit applications for the desktop tests
  xfce4-panel xfwm4 xfconf python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0
  # validators of the desktop files and the manual pages
  desktop-file-utils appstream man-db
  # benchmarks and sanitizers
  playerctl libclang-rt-14-dev clang
)

if [ "${1:-}" = "--test" ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
