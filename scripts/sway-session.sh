#!/usr/bin/env bash
# Runs a command inside a headless sway session (a Wayland compositor with one 1440x900
# output, a top bar that reserves space, no XWayland). Meant to run inside scripts/session.sh,
# which provides the private bus and home:
#
#   scripts/session.sh --build build/dev scripts/sway-session.sh COMMAND...
#
# sway refuses to run as root: as root it runs as an unprivileged user made for it. Clients
# reach it through WAYLAND_DISPLAY (an absolute socket path) and swaymsg through SWAYSOCK.
# The seat has no pointer until a client makes one (tests/wayland's tavelin-wl-driver).
set -uo pipefail

if ! command -v sway >/dev/null; then
  echo "sway-session: sway is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

runtime=$(mktemp -d -t tavelin-sway.XXXXXX)
sway_pid=""
cleanup() {
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cat >"$runtime/config" <<'CONFIG'
output HEADLESS-1 resolution 1440x900 position 0 0 background #3a6ea5 solid_color
xwayland disable
default_border none
focus_follows_mouse no
bar {
  position top
  height 24
  workspace_buttons no
  colors {
    background #202020
  }
}
CONFIG

run_as=()
if [ "$(id -u)" -eq 0 ]; then
  user=tavelin-sway
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" || exit 1
  fi
  chown "$user" "$runtime"
  run_as=(setpriv --reuid="$user" --regid="$user" --init-groups --reset-env)
fi
chmod 700 "$runtime"
chmod 644 "$runtime/config"

"${run_as[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
  sway --config "$runtime/config" >"$runtime/sway.log" 2>&1 &
sway_pid=$!

socket=""
for _ in $(seq 1 100); do
  socket=$(find "$runtime" -maxdepth 1 -name 'wayland-*' -type s 2>/dev/null | head -n1)
  ipc=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' -type s 2>/dev/null | head -n1)
  [ -n "$socket" ] && [ -n "$ipc" ] && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$socket" ] || [ -z "$ipc" ]; then
  echo "sway-session: sway did not start" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi
export WAYLAND_DISPLAY="$socket"
export SWAYSOCK="$ipc"
export TAVELIN_SWAY_LOG="$runtime/sway.log"
export TAVELIN_SWAY_PID="$sway_pid"
# Clients of this session are Wayland clients; no X display is shared with them.
unset DISPLAY

"$@"
