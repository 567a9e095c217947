#!/usr/bin/env bash
# Starts Tavelin from a build tree. On a desktop it simply runs the app. With no display it
# gives a short tour on a virtual screen instead: it starts the app there, plays a track on a
# test player, rests the pointer on the bar, visits the projects of a small Codex database and
# the shelf (filled through its "Add files" dialog), takes the pointer away again, and saves
# screenshots under out/tour/.
set -uo pipefail

#   scripts/run.sh [--tour] [BUILD_DIR]    --tour gives the tour even on a desktop
tour_asked=0
if [ "${1:-}" = "--tour" ]; then
  tour_asked=1
  shift
fi
build_dir="${1:-build/release}"
app="$build_dir/bin/tavelin"
if [ ! -x "$app" ]; then
  echo "run: $app is missing; build it with 'make build-release'" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] && [ "$tour_asked" -eq 0 ] && [ -z "${TAVELIN_TOUR:-}" ]; then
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
  codex_projects "$HOME/.codex/state_5.sqlite"
  mkdir -p "$HOME/Photos"
  touch "$HOME/Quarterly report.pdf" "$HOME/harbour at dusk.jpg" "$HOME/notes.md"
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

  # A warp alone is not device motion: take the last step as a mouse would (XTest).
  xdotool mousemove 719 12 mousemove_relative 1 0
  sleep 1.6
  shoot 3-expanded

  # The tabs, a row's pin and the shelf's add button, where the card lays them out with every
  # module on. Pinning "Field notes" moves it to the top.
  xdotool mousemove 618 62 click 1
  sleep 1
  xdotool mousemove 973 279 click 1
  sleep 1
  shoot 4-projects
  xdotool mousemove 690 62 click 1
  sleep 0.8
  xdotool mousemove 725 117 click 1
  sleep 2
  xdotool search --name "Add files" windowmove 360 440
  sleep 0.5
  shoot 5-add-files
  xdotool type --delay 20 '"Quarterly report.pdf" "Photos" "harbour at dusk.jpg" "notes.md"'
  xdotool key Return
  xdotool mousemove 720 250
  sleep 1.2
  shoot 6-shelf

  xdotool mousemove 719 750 mousemove_relative 1 0
  sleep 1.8
  shoot 7-collapsed-again

  # Every page, in dark and in light. A card opened from outside stays open until the pointer
  # has been in it and left, so the pointer stays away meanwhile.
  shoot_card() {
    import -window root "$out_dir/.screen.png" && convert "$out_dir/.screen.png" -crop 700x462+370+0 +repage "$out_dir/$1.png"
  }
  for appearance in Dark Light; do
    "$ctl" prefs set theme "$appearance" >/dev/null
    for page in Music Focus Projects Shelf Bar Themes Settings; do
      "$ctl" open "$page" && sleep 1.2 && shoot_card "card-${appearance,,}-${page,,}"
    done
    "$ctl" close
    sleep 1.2
  done

  [ -n "${PLAYER_PID:-}" ] && kill "$PLAYER_PID" 2>/dev/null
  kill "$app_pid" "$wallpaper" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  rm -f "$out_dir/.wallpaper.png" "$out_dir/.screen.png"
}
# A Codex database as the desktop app leaves it: projects in the user's order, chats by project
# or by working folder, one project without a chat.
codex_projects() {
  mkdir -p "$(dirname "$1")"
  python3 - "$1" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT, position INTEGER);
CREATE TABLE project_roots (project_id TEXT, path TEXT, position INTEGER);
CREATE TABLE threads (id TEXT PRIMARY KEY, project_id TEXT, cwd TEXT, archived INTEGER, agent_path TEXT,
                      updated_at INTEGER, name TEXT, title TEXT);
INSERT INTO projects VALUES ('tavelin', 'Tavelin', 0), ('atlas', 'Atlas', 1), ('notes', 'Field notes', 2),
                            ('site', 'Personal site', 3);
INSERT INTO project_roots VALUES ('tavelin', '/home/me/src/tavelin', 0), ('atlas', '/home/me/src/atlas', 0),
                                 ('notes', '/home/me/notes', 0), ('site', '/home/me/src/site', 0);
INSERT INTO threads VALUES
  ('019a3f07-0001', 'tavelin', NULL, 0, NULL, 300, '', 'Make the shelf strip scroll smoothly'),
  ('019a41c2-0002', NULL, '/home/me/src/atlas', 0, NULL, 200, 'Speed up the tile cache', NULL),
  ('019a2210-0003', 'site', NULL, 0, NULL, 100, '', 'Move the blog to the new theme');
""")
db.commit()
PY
}
export -f tour codex_projects
player="$build_dir/tests/test-mpris-player"
ctl="$build_dir/bin/tavelinctl"
export app out_dir player ctl

if ! scripts/session.sh --build "$build_dir" --wm bash -c tour; then
  echo "run: the tour did not complete" >&2
  exit 1
fi
echo "Screenshots of the tour are in $out_dir:"
ls -1 "$out_dir"/*.png
