#!/usr/bin/env bash
# The screen's steps as a headless session script (start, show, two touches of a flag key, a
# dump of the variables) against the simulated controller answering every request a second
# late (--delay 1000), beside the same against one answering at once: whole processes of
# `orlenta-panel --script FILE --host memory`, timed by hyperfine; then the same without the
# dump.
#
#   tests/bench/controller_script.sh [BUILD_DIR [RUNS]]   (default build/release, 40 runs)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
runs="${2:-40}"
panel="$build/app/orlenta-panel"
. "$root/tests/bench/controller_common.sh"

serve slow --delay 1000
panel_folder slow "$port"
serve instant
panel_folder instant "$port"
printf 'start\nshow\ntouch Tastatur 1\ntouch Tastatur 1\n' >"$work/steps.txt"
{
  cat "$work/steps.txt"
  echo 'dump vars'
} >"$work/steps-and-dump.txt"

for script in steps-and-dump steps; do
  # A run that fails stops hyperfine: each must run every step.
  for folder in slow instant; do
    "$panel" --panel "$work/$folder" --script "$work/$script.txt" --host memory >/dev/null 2>&1
  done
  hyperfine -N --warmup 3 --runs "$runs" \
    -n "$script, controller a second late" \
    "$panel --panel $work/slow --script $work/$script.txt --host memory" \
    -n "$script, controller at once" \
    "$panel --panel $work/instant --script $work/$script.txt --host memory"
done
