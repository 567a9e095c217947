#!/usr/bin/env bash
# Runs a command inside a private desktop session: a virtual X screen (Xvfb on a free
# display) with a compositor, a private D-Bus session bus with a fake tray host, and
# temporary HOME and XDG folders. Nothing touches the real user's files or desktop.
# Everything started here is stopped when the command ends.
#
#   scripts/session.sh [--build DIR] [--wm] COMMAND...
#
# --build DIR  the build tree whose test-support programs (the fake tray host) to use
# --wm         also run a window manager (openbox)
set -uo pipefail

build_dir=""
with_wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_dir="$2"; shift 2 ;;
    --wm) with_wm=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

session_dir=$(mktemp -d -t tavelin-session.XXXXXX)
pids=()

cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$session_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME="$session_dir/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$session_dir/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=memory
export NO_AT_BRIDGE=1
unset SESSION_MANAGER WAYLAND_DISPLAY

# Virtual screen on a free display. Two sessions starting at once can pick the same display
# and one of them loses the race: it tries again.
display=""
for _ in 1 2 3; do
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1440x900x24 -nolisten tcp +extension RANDR \
    >"$session_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    if read -r -t 0.1 -u "$display_fd" display && [ -n "$display" ]; then
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
  done
  exec {display_fd}<&-
  if [ -n "$display" ]; then
    pids+=("$xvfb_pid")
    break
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
done
if [ -z "$display" ]; then
  echo "session: Xvfb did not start" >&2
  cat "$session_dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

xcompmgr >/dev/null 2>&1 &
pids+=($!)
if [ "$with_wm" -eq 1 ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
fi

# Private session bus.
dbus_info=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(echo "$dbus_info" | sed -n 1p)
pids+=($(echo "$dbus_info" | sed -n 2p))

# A tray host, so the app's status items are registered somewhere tests can see them.
watcher="${build_dir:+$build_dir/tests/fake-status-watcher}"
if [ -n "$watcher" ] && [ -x "$watcher" ]; then
  QT_QPA_PLATFORM=offscreen "$watcher" &
  pids+=($!)
  for _ in $(seq 1 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true && break
    sleep 0.1
  done
fi

"$@"
status=$?
exit $status
