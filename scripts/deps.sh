#!/usr/bin/env bash
# Installs the Debian packages that building and running Tavelin need (with --test, also what
# its tests and benchmarks need), but only those that are missing. Uses sudo when not root.
set -euo pipefail

packages=(
  # build; ccache is optional and makes rebuilds and other checkouts cheap. Qt's Gui package
  # asks for the OpenGL, EGL and Vulkan headers when it is found, though Tavelin draws with
  # QPainter only.
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
  qcoro-qt6-dev libsqlite3-dev libcanberra-dev
  libxcb1-dev libxcb-shape0-dev libxcb-xfixes0-dev libxcb-keysyms1-dev libxcb-xinput-dev libxcb-xtest0-dev libgl-dev libegl-dev libvulkan-dev libxkbcommon-dev
  # the native Wayland panel: Qt's private Wayland client headers come only from Debian's
  # bookworm-backports suite, pinned below to the Qt the rest of Qt 6 is (their private
  # interfaces change between releases)
  qt6-wayland qt6-wayland-dev qt6-wayland-private-dev libwayland-dev libwayland-bin wayland-protocols
  # KWin's blur protocol for the panel, and its fake input for the tests' pointer
  plasma-wayland-protocols
  # covers are scaled row by row while they are decoded
  libpng-dev
  # the live spectrum: the default output's monitor through PipeWire, and an FFT
  libpipewire-0.3-dev libkissfft-dev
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

# Tests, benchmarks and sanitizer builds (`deps.sh --test`; `--desktops` includes them).
test_packages=(
  # a real top panel and toolkit applications for the desktop tests
  xfce4-panel xfwm4 xfconf python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0
  # validators of the desktop files and the manual pages
  desktop-file-utils appstream man-db
  # benchmarks and sanitizers
  playerctl libclang-rt-14-dev clang
  # a headless Wayland compositor and its screenshots, for the Wayland tests and benchmark
  sway grim
  # an audio server with a null sink for the live spectrum's test and benchmark
  pipewire pipewire-bin wireplumber pipewire-pulse pulseaudio-utils
  # xrandr, to give the virtual screen several monitors
  x11-xserver-utils
  # a background load, to show that the tests do not flake on a busy machine
  stress-ng
)

# Whole desktops for the end-to-end tests on them (`deps.sh --desktops`, make test-desktops):
# heavy, so kept out of `make test`.
desktop_packages=(
  # KDE Plasma's compositor, headless, with XWayland
  kwin-wayland xwayland procps
)

case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  --desktops) packages+=("${test_packages[@]}" "${desktop_packages[@]}") ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
apt_changed=0

# Adds bookworm-backports from the mirror the machine's sources already use, once.
add_backports() {
  local list=/etc/apt/sources.list.d/tavelin-bookworm-backports.sources
  [ -e "$list" ] && return 0
  grep -qs "bookworm" /etc/os-release || return 0
  if grep -rqs "bookworm-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local mirror
  # The first URI of a deb822 stanza whose suites include plain "bookworm".
  mirror=$(awk 'BEGIN { RS = ""; FS = "\n" } {
      uri = ""; suite = 0
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^URIs:/) { split($i, f, " "); uri = f[2] }
        if ($i ~ /^Suites:/ && $i ~ /[ \t]bookworm([ \t]|$)/) suite = 1
      }
      if (suite && uri != "") { print uri; exit }
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null)
  if [ -z "$mirror" ]; then
    mirror=$(grep -hs -E '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      | awk '$3 == "bookworm" {print $2}' | head -n1)
  fi
  if [ -z "$mirror" ]; then
    echo "deps: no Debian mirror found in the apt sources; the Wayland panel plugin cannot be built" >&2
    return 0
  fi
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" | $sudo tee "$list" >/dev/null
  apt_changed=1
}

# Pins Qt's Wayland packages to the backported build of the installed Qt's exact version.
pin_qt_wayland() {
  local pin=/etc/apt/preferences.d/tavelin-qt6-wayland
  local version
  version=$( (dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true) | sed -E 's/^[0-9]+://; s/[+~-].*//')
  [ -n "$version" ] || version=6.4.2
  local escaped=${version//./\\.}
  local wanted
  wanted=$(printf 'Package: qt6-wayland* libqt6wayland* libqt6wlshellintegration*\nPin: version /^%s-[0-9]+~bpo/\nPin-Priority: 600\n' "$escaped")
  if [ "$(cat "$pin" 2>/dev/null)" != "$wanted" ]; then
    printf '%s\n' "$wanted" | $sudo tee "$pin" >/dev/null
    apt_changed=1
  fi
}

if grep -qs "bookworm" /etc/os-release; then
  add_backports
  pin_qt_wayland
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ "$apt_changed" -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
