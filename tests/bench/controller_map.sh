#!/usr/bin/env bash
# orlenta-panel --check and the start to the first frame written (controller offline) on the
# sample panel folder with the example Modbus.ini and N more mapped variables, each a section of
# its own (input registers, then holding registers), to show that reading the map grows with
# its length and no faster.
#
#   tests/bench/controller_map.sh [PANEL_BINARY] [N...]   (default build/run/app/orlenta-panel;
#                                                    15000 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
panel="$(realpath "${1:-build/run/app/orlenta-panel}")"
shift || true
sizes=("${@:-15000 100000}")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"

for n in ${sizes[*]}; do
  cp -r panel "$work/p$n"
  map="$work/p$n/Parameter/Modbus.ini"
  cp panel/Parameter/Modbus.ini.example "$map"
  awk -v n="$n" 'BEGIN {
    for (i = 0; i < n; i++) {
      holding = int(i / 60000) % 2 == 1
      printf "[extra<.v%d>]\nTable=%s\nAddress=%d\nType=Integer\n", i,
             holding ? "holding" : "input", i % 60000 + (holding ? 1000 : 0)
    } }' >> "$map"
  echo "$n sections, $(wc -l < "$map") lines:"
  /usr/bin/time -f "  --check: %e s, %M KB" "$panel" --check --panel "$work/p$n" >/dev/null 2>"$work/err" ||
    true
  tail -1 "$work/err"
  /usr/bin/time -f "  start: %e s, %M KB" "$panel" --panel "$work/p$n" --level 4 \
    --screenshot "$work/shot.png" >/dev/null 2>"$work/err" || true
  tail -1 "$work/err"
done
