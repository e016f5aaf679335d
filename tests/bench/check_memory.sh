#!/usr/bin/env bash
# Peak resident memory of orlenta-panel --check against the panel's own start on the same
# folder: the sample panel folder with 100 000 process variables (a plant's beside its own),
# each measured RUNS times (default 5) in turns with /usr/bin/time, the medians printed.
#
#   tests/bench/check_memory.sh [BUILD_DIR [OLD_BUILD_DIR]]   (default build/release)
#
# With OLD_BUILD_DIR its --check is measured beside, in the same turns.
set -euo pipefail
cd "$(dirname "$0")/../.."
new="$(realpath "${1:-build/release}")/app/orlenta-panel"
old="${2:+$(realpath "$2")/app/orlenta-panel}"
runs="${RUNS:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"

. tests/bench/plant_variables.sh
cp -r panel "$work/large"
{ own; plant; } | LC_ALL=C sort -t' ' -k2,2 >"$work/large/Parameter/Variables.txt"
chmod 600 "$work/large/Parameter/Variables.txt"

peak() {  # NAME command...: appends the peak KB to $work/NAME
  local name="$1"
  shift
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1 || true
  cat "$work/time" >>"$work/$name"
}
for _ in $(seq "$runs"); do
  peak start "$new" --panel "$work/large" --screenshot "$work/shot.png"
  peak check "$new" --check --panel "$work/large"
  if [ -n "$old" ]; then peak old-check "$old" --check --panel "$work/large"; fi
done
median() { sort -n "$work/$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf 'peak KB, 100 000 variables (median of %s): start %s, --check %s' "$runs" \
  "$(median start)" "$(median check)"
if [ -n "$old" ]; then printf ', --check of the old build %s' "$(median old-check)"; fi
echo
