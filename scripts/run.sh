#!/usr/bin/env bash
# Starts Tavelin from a build tree. On a desktop it simply runs the app. With no display it
# gives a short tour on a virtual screen instead: it starts the app there, plays a track on a
# test player, rests the pointer on the bar and takes it away again, and saves screenshots
# under out/tour/.
set -uo pipefail

build_dir="${1:-build/release}"
app="$build_dir/bin/tavelin"
if [ ! -x "$app" ]; then
  echo "run: $app is missing; build it with 'make build-release'" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--tour" ] && [ -z "${TAVELIN_TOUR:-}" ]; then
  exec "$app"
fi

out_dir="$(pwd)/out/tour"
mkdir -p "$out_dir"
rm -f "$out_dir"/*.png

tour() {
  set -u
  # xcompmgr paints the root black: an ordinary window with a wallpaper sits behind the panel.
  convert -size 1440x900 gradient:'#28406e-#c77d5a' "$out_dir/.wallpaper.png"
  display -geometry 1440x900+0+0 -title wallpaper "$out_dir/.wallpaper.png" &
  wallpaper=$!
  sleep 1.5
  xdotool mousemove 200 700
  "$app" &
  app_pid=$!
  sleep 2.5

  shoot() { import -window root "$out_dir/$1.png" && convert "$out_dir/$1.png" -crop 760x500+340+0 +repage "$out_dir/$1-top.png"; }
  shoot 1-collapsed

  # A player starts a track: the bar shows it on both sides of the middle.
  if [ -x "$player" ]; then
    coproc PLAYER { "$player" tour org.example.TourPlayer; }
    printf 'track Midnight Drive\tThe Tavelin Trio\t243\nplay\n' >&"${PLAYER[1]}"
    sleep 2
    shoot 2-playing
  fi

  xdotool mousemove 720 12
  sleep 1.6
  shoot 3-expanded
  xdotool mousemove 720 750
  sleep 1.8
  shoot 4-collapsed-again

  [ -n "${PLAYER_PID:-}" ] && kill "$PLAYER_PID" 2>/dev/null
  kill "$app_pid" "$wallpaper" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  rm -f "$out_dir/.wallpaper.png"
}
export -f tour
player="$build_dir/tests/test-mpris-player"
export app out_dir player

if ! scripts/session.sh --build "$build_dir" --wm bash -c tour; then
  echo "run: the tour did not complete" >&2
  exit 1
fi
echo "Screenshots of the tour are in $out_dir:"
ls -1 "$out_dir"/*.png
