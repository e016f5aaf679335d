#!/usr/bin/env bash
# The screen's steps as a headless session script (start, show, two touches of a flag key, a
# dump of the variables) against the simulated controller answering every request a second
# late (--delay 1000), beside the same against one answering at once: whole processes of
# `orlenta-panel --script FILE --host memory`, timed by hyperfine in both orders: the steps
# without the dump first, then with it.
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

# hyperfine runs one command's runs, then the other's: each pair is timed in both orders, so
# that a drift of the machine's load during the call shows as a difference between the two.
# The dump against the slow controller waits for it (seconds, hardly varying): fewer runs.
for script in steps steps-and-dump; do
  n="$runs"
  if [ "$script" = steps-and-dump ] && [ "$n" -gt 10 ]; then n=10; fi
  # A run that fails stops hyperfine: each must run every step.
  for folder in slow instant; do
    "$panel" --panel "$work/$folder" --script "$work/$script.txt" --host memory >/dev/null 2>&1
  done
  for order in "slow instant" "instant slow"; do
    set -- $order
    args=()
    for folder in "$@"; do
      if [ "$folder" = slow ]; then label="controller a second late"; else label="controller at once"; fi
      args+=(-n "$script, $label" "$panel --panel $work/$folder --script $work/$script.txt --host memory")
    done
    hyperfine -N --warmup 3 --runs "$n" "${args[@]}"
  done
done
