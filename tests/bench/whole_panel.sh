#!/usr/bin/env bash
# Whole-process figures of the panel beside a bare Qt window of the same size: start to the
# first frame written as a PNG (hyperfine), and peak memory (/usr/bin/time, median of 10).
#
#   tests/bench/whole_panel.sh [BUILD_DIR]     (default build/release; needs orlenta-panel and
#                                         tests/bench/bare_window built there)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
panel="$build/app/orlenta-panel"
bare="$build/tests/bench/bare_window"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"

cp -r panel "$work/panel"
"$panel" --panel "$work/panel" --screenshot "$work/frame.png" >/dev/null 2>&1

commands=(
  "$panel --panel $work/panel --screenshot $work/panel.png"
  "$bare 1280 1024 $work/same.png $work/frame.png"
  "$bare 1280 1024 $work/empty.png"
)
hyperfine -N --warmup 3 --runs 40 "${commands[@]}"

echo
echo "peak resident memory, median of 10 runs:"
for c in "${commands[@]}"; do
  kb=$(for _ in $(seq 10); do /usr/bin/time -f "%M" $c 2>&1 >/dev/null | tail -1; done |
    sort -n | sed -n 5p)
  printf '%8s KB  %s\n' "$kb" "${c#"$build"/}"
done
