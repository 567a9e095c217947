#!/usr/bin/env bash
# Runs every benchmark program of a build tree, one after another.
set -uo pipefail
build_dir="${1:-build/release}"
status=0
for program in "$build_dir"/bench/*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  # The hour-long soak has its own target: make soak.
  [ "$(basename "$program")" = soak-bench ] && continue
  echo "== $(basename "$program")"
  "$program" || status=1
done
exit $status
