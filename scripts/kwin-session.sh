#!/usr/bin/env bash
# Runs a command inside a headless KWin session (KDE Plasma's compositor on a virtual 1440x900
# output, with XWayland). Meant to run inside scripts/session.sh, which provides the private bus
# and home:
#
#   scripts/session.sh --build build/dev scripts/kwin-session.sh COMMAND...
#
# The installed kwin_wayland carries a file capability, which a root process may not take up
# ("Operation not permitted"): a plain copy, without it, runs. Fake input (the test pointer)
# and screenshots (org.kde.KWin.ScreenShot2) are open to every client of this session. There
# is no Plasma panel: tests make their own top panel (tests/wayland's tavelin-wl-driver).
set -uo pipefail

kwin=$(command -v kwin_wayland)
if [ -z "$kwin" ]; then
  echo "kwin-session: kwin_wayland is not installed (scripts/deps.sh --test installs it)" >&2
  exit 1
fi

runtime=$(mktemp -d -t tavelin-kwin.XXXXXX)
kwin_pid=""
cleanup() {
  [ -n "$kwin_pid" ] && kill "$kwin_pid" 2>/dev/null && wait "$kwin_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cp "$kwin" "$runtime/kwin_wayland"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}"
socket="tavelin-kwin-$$"
unset DISPLAY WAYLAND_DISPLAY
# KWin leaves blur off where OpenGL is emulated in software (as here): turn it on, as it is on
# a desktop with a graphics card. KWin's config stays in the session.
mkdir -p "$runtime/config"
printf '[Plugins]\nblurEnabled=true\n' >"$runtime/config/kwinrc"
XDG_CONFIG_HOME="$runtime/config" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 QT_QPA_PLATFORM=offscreen \
  "$runtime/kwin_wayland" --virtual --width 1440 --height 900 --xwayland --socket "$socket" \
  >"$runtime/kwin.log" 2>&1 &
kwin_pid=$!

# Ready once the Wayland socket, KWin's bus name and XWayland's display are there.
display=""
for _ in $(seq 1 200); do
  kill -0 "$kwin_pid" 2>/dev/null || break
  if [ -S "$XDG_RUNTIME_DIR/$socket" ] && [ -z "$display" ]; then
    for child in $(pgrep -P "$kwin_pid" -x Xwayland); do
      display=$(tr '\0' '\n' <"/proc/$child/cmdline" | grep -m1 -E '^:[0-9]+$')
    done
  fi
  if [ -n "$display" ] && dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.kde.KWin 2>/dev/null | grep -q true; then
    break
  fi
  sleep 0.1
done
if [ -z "$display" ] || ! kill -0 "$kwin_pid" 2>/dev/null; then
  echo "kwin-session: KWin did not start" >&2
  cat "$runtime/kwin.log" >&2
  exit 1
fi
export WAYLAND_DISPLAY="$socket"
export DISPLAY="$display"
export TAVELIN_KWIN_LOG="$runtime/kwin.log"
export TAVELIN_KWIN_PID="$kwin_pid"

"$@"
