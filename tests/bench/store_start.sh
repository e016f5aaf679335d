#!/usr/bin/env bash
# The start, the stop and the peak memory of orlenta-panel --screenshot on the sample panel
# folder with its own 33 process variables and with 100 000 (a plant's variables added to its
# Variables.txt), each build's two folders timed in turns (hyperfine), in rounds.
#
#   tests/bench/store_start.sh [BUILD_DIR [OLD_BUILD_DIR]]   (default build/release)
#
# With OLD_BUILD_DIR the same is run on that build's orlenta-panel beside it. What is timed:
#   start    a clean start on the small and on the large folder;
#   stop     the large folder, a run that changes one variable (--level) against one that
#            changes none, the folder's files put back before every run (hyperfine --prepare);
#   unclean  the large folder with a journal as large as the panel lets one grow before it is
#            folded (just below the variable file's size), as an unclean stop leaves it,
#            against the clean large folder;
#   memory   peak resident memory (/usr/bin/time), small and large, in turns.
# ROUNDS (default 3) and RUNS (default 15) set how much; CPUS="0,1" runs everything under
# taskset on those cores.
set -euo pipefail
[ -n "${TRACE:-}" ] && set -x
cd "$(dirname "$0")/../.."
new="$(realpath "${1:-build/release}")/app/orlenta-panel"
old="${2:+$(realpath "$2")/app/orlenta-panel}"
rounds="${ROUNDS:-3}" runs="${RUNS:-15}"
pin=()
if [ -n "${CPUS:-}" ]; then pin=(taskset -c "$CPUS"); fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"

cp -r panel "$work/small"
cp -r panel "$work/large"
# The sample folder's variables and a plant's beside them, all in order of names, as the store
# writes its file.
. tests/bench/plant_variables.sh
own | LC_ALL=C sort -t' ' -k2,2 >"$work/small/Parameter/Variables.txt"
{ own; plant; } | LC_ALL=C sort -t' ' -k2,2 >"$work/large/Parameter/Variables.txt"
cp -r "$work/large" "$work/unclean"
# One record a save, each changing one of a thousand positions, until the journal is as large as
# it grows before the idle panel folds it (an eighth of the file, less the little that the timed
# run's own save adds).
python3 - "$work/unclean/Parameter" <<'PY'
import os, sys, zlib
folder = sys.argv[1]
limit = os.path.getsize(os.path.join(folder, "Variables.txt")) // 8 - 4096
out, size, i = [], 0, 0
while True:
    body = "Long plant.m%02d.axis%05d<.position> = %d\n" % ((3 * (i % 1000) + 1) % 7, 3 * (i % 1000) + 1, i)
    rec = "@%08x %d\n%s" % (zlib.crc32(body.encode()), len(body), body)
    if size + len(rec) > limit: break
    out.append(rec); size += len(rec); i += 1
open(os.path.join(folder, "Variables.journal"), "w").write("".join(out))
print("unclean journal: %d records, %d bytes" % (i, size))
PY
cp -r "$work/large" "$work/changed"
for f in small large changed unclean; do cp -r "$work/$f" "$work/$f.orig"; done

builds=("$new") labels=(new)
if [ -n "$old" ]; then builds=("$old" "$new") labels=(old new); fi
shot() { echo "${pin[*]} $1 --panel $work/$2 --screenshot $work/$2.png ${3:-}"; }
put_back() {
  echo "cp $work/$1.orig/Parameter/Variables.txt $work/$1/Parameter/ &&" \
    "rm -f $work/$1/Parameter/Variables.journal $work/$1/Log/Audit.log"
}
restore_unclean="cp $work/unclean.orig/Parameter/* $work/unclean/Parameter/"
timed() {  # NAME hyperfine-arguments...
  local name="$1"
  shift
  hyperfine --warmup 2 --runs "$runs" --style none --export-json "$work/$name.json" "$@" \
    >/dev/null
}

for round in $(seq "$rounds"); do
  for i in "${!builds[@]}"; do
    b="${builds[$i]}" l="${labels[$i]}"
    timed "start-$l-$round" -N "$(shot "$b" small)" "$(shot "$b" large)"
    timed "stop-$l-$round" --prepare "$(put_back large)" "$(shot "$b" large)" \
      --prepare "$(put_back changed)" "$(shot "$b" changed "--level 4")"
    timed "unclean-$l-$round" --prepare "$(put_back large)" "$(shot "$b" large)" \
      --prepare "$restore_unclean" "$(shot "$b" unclean)"
  done
  for f in small large; do
    for i in "${!builds[@]}"; do
      "${pin[@]}" /usr/bin/time -f "%M" "${builds[$i]}" --panel "$work/$f" \
        --screenshot "$work/$f.png" 2>>"$work/mem-$f-${labels[$i]}" >/dev/null
    done
  done
done
# Per round: the mean of each command and the second's ratio to the first.
python3 - "$work" "${labels[@]}" <<'PY'
import glob, json, os, statistics, sys
work, labels = sys.argv[1], sys.argv[2:]
what = {"start": ("30", "100 000"), "stop": ("no change", "one change"),
        "unclean": ("clean", "after an unclean stop")}
for kind, (a, b) in what.items():
    for label in labels:
        ratios = []
        for f in sorted(glob.glob(os.path.join(work, "%s-%s-*.json" % (kind, label)))):
            r = json.load(open(f))["results"]
            ratios.append((r[0]["mean"] * 1e3, r[1]["mean"] * 1e3, r[1]["mean"] / r[0]["mean"]))
        text = ", ".join("%.1f / %.1f ms = %.3f" % x for x in ratios)
        print("%-8s %-4s %s / %s: %s" % (kind, label, a, b, text))
for label in labels:
    mem = {}
    for f in ("small", "large"):
        lines = open(os.path.join(work, "mem-%s-%s" % (f, label))).read().split()
        mem[f] = statistics.median(int(x) for x in lines if x.isdigit())
    print("memory   %-4s peak KB 30 / 100 000 (median): %d / %d = %.3f"
          % (label, mem["small"], mem["large"], mem["large"] / mem["small"]))
PY
