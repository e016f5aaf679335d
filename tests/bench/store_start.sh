#!/usr/bin/env bash
# Start to the first frame written (orlenta-panel --screenshot) on the sample panel folder with
# its own 32 process variables and with 100 000, the rest of a plant's variables added to its
# Variables.txt (hyperfine, in turns).
#
#   tests/bench/store_start.sh [BUILD_DIR]     (default build/release; needs orlenta-panel there)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
panel="$build/app/orlenta-panel"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"

cp -r panel "$work/small"
cp -r panel "$work/large"
# Names after "parameter<" in order, as the store writes its file.
awk 'BEGIN {
  for (i = 0; i < 100000 - 32; i++) {
    name = sprintf("plant.m%02d.axis%05d<.%s>", i % 7, i, i % 3 == 0 ? "name" : i % 3 == 1 ? "position" : "enabled")
    if (i % 3 == 0) printf "String %s = \"axis %d\"\n", name, i
    if (i % 3 == 1) printf "Long %s = %d\n", name, i * 7
    if (i % 3 == 2) printf "Boolean %s = %s\n", name, i % 2 == 0 ? "True" : "False"
  } }' | sort >> "$work/large/Parameter/Variables.txt"
for f in small large; do
  "$panel" --panel "$work/$f" --screenshot "$work/$f.png" >/dev/null 2>&1
done

hyperfine -N --warmup 3 --runs 40 \
  "$panel --panel $work/small --screenshot $work/small.png" \
  "$panel --panel $work/large --screenshot $work/large.png"
