#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for FUZZ_SECONDS seconds each, starting from its
# seed corpus, and prints the executions and findings of each. A finding (crash, leak,
# time-out, memory blow-up) is copied into tests/fuzz/corpus/NAME/, where `make test`
# replays it from then on.
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS] [HARNESS...]
# FUZZ_JOBS=N runs N fuzzing processes per harness at once (libFuzzer's fork mode).
set -uo pipefail
jobs="${FUZZ_JOBS:-1}"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
build_dir="${1:-build/fuzz}"
seconds="${2:-60}"
shift 2 2>/dev/null || shift $#
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
work="$build_dir/fuzz-work"
mkdir -p "$work"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for program in "$build_dir"/fuzz/fuzz_*; do
    [ -x "$program" ] && harnesses+=("$(basename "$program" | sed 's/^fuzz_//')")
  done
fi

total_findings=0
for name in "${harnesses[@]}"; do
  program="$build_dir/fuzz/fuzz_$name"
  seeds="$source_dir/tests/fuzz/corpus/$name"
  corpus="$work/$name/corpus"
  artifacts="$work/$name/artifacts/"
  log="$work/$name/log"
  mkdir -p "$corpus" "$artifacts"
  rm -f "$artifacts"/* "$log"
  executions=0
  deadline=$(( $(date +%s) + seconds ))
  # libFuzzer stops at a finding: go on from the grown corpus until the time is up.
  while :; do
    left=$(( deadline - $(date +%s) ))
    [ "$left" -gt 0 ] || break
    "$program" "${parallel[@]}" -max_total_time="$left" -timeout=25 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$seeds" >>"$log" 2>&1
    status=$?
    run_executions=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    final=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$')
    executions=$(( executions + ${final:-${run_executions:-0}} ))
    cat "$log" >>"$work/$name/log.all"; : >"$log"
    [ "$status" -eq 0 ] && break
  done
  findings=0
  # slow-unit-* files only mark inputs that took long; they are not findings.
  for artifact in "$artifacts"{crash,leak,timeout,oom}-*; do
    [ -f "$artifact" ] || continue
    findings=$(( findings + 1 ))
    cp "$artifact" "$seeds/finding-$(sha1sum "$artifact" | cut -c1-16)"
  done
  total_findings=$(( total_findings + findings ))
  printf '%-16s %12d executions in %ds (%d/s)   findings: %d\n' "$name" "$executions" "$seconds" \
    $(( executions / (seconds > 0 ? seconds : 1) )) "$findings"
done
[ "$total_findings" -eq 0 ]
