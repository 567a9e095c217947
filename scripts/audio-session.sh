#!/usr/bin/env bash
# Runs a command with a private audio server: PipeWire, WirePlumber and pipewire-pulse on a
# runtime folder of their own, with one null sink as the default output (nothing is heard).
# Meant to run inside scripts/session.sh, which provides the private bus and home:
#
#   scripts/session.sh --build build/dev scripts/audio-session.sh COMMAND...
#
# The command finds the server through XDG_RUNTIME_DIR (PIPEWIRE_RUNTIME_DIR, PULSE_SERVER);
# TAVELIN_TEST_SINK names the null sink, TAVELIN_AUDIO_SERVER_PID the PipeWire daemon.
set -uo pipefail

for program in pipewire wireplumber pipewire-pulse pactl; do
  if ! command -v "$program" >/dev/null; then
    echo "audio-session: $program is not installed (scripts/deps.sh --test installs it)" >&2
    exit 1
  fi
done

runtime=$(mktemp -d -t tavelin-audio.XXXXXX)
chmod 700 "$runtime"
pids=()
cleanup() {
  for ((i=${#pids[@]}-1; i>=0; i--)); do
    kill "${pids[$i]}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export XDG_RUNTIME_DIR="$runtime"
export PIPEWIRE_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
export PULSE_SERVER="unix:$runtime/pulse/native"
export TAVELIN_TEST_SINK=tavelin-test-output
# The session manager's state (default output, volumes) stays in this session.
export XDG_STATE_HOME="$runtime/state"
unset PIPEWIRE_REMOTE

pipewire >"$runtime/pipewire.log" 2>&1 &
pids+=($!)
# Benchmarks weigh the daemon's share of a capture.
export TAVELIN_AUDIO_SERVER_PID=$!
for _ in $(seq 1 100); do
  [ -S "$runtime/pipewire-0" ] && break
  sleep 0.05
done
wireplumber >"$runtime/wireplumber.log" 2>&1 &
pids+=($!)
pipewire-pulse >"$runtime/pipewire-pulse.log" 2>&1 &
pids+=($!)

ready=0
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.05
done
if [ "$ready" -ne 1 ]; then
  echo "audio-session: the audio server did not start" >&2
  cat "$runtime"/*.log >&2
  exit 1
fi
pactl load-module module-null-sink sink_name="$TAVELIN_TEST_SINK" \
  sink_properties=device.description=Tavelin-test-output >/dev/null
pactl set-default-sink "$TAVELIN_TEST_SINK"
for _ in $(seq 1 100); do
  [ "$(pactl get-default-sink 2>/dev/null)" = "$TAVELIN_TEST_SINK" ] && break
  sleep 0.05
done

"$@"
exit $?
