#!/usr/bin/env bash
# The CPU an idle panel takes: orlenta-panel on the offscreen platform, once on a copy of the
# sample folder whose settings live in the simulated controller (the example map, one block
# of 30 holding registers, read every ScanMs), once on a copy without a controller. For each,
# the panel's user and system time (utime and stime of /proc/PID/stat, and of each of its
# threads) over SECONDS after a start-up of SETTLE seconds, and the simulator's over the same
# time.
#
#   tests/bench/idle_cpu.sh [BUILD_DIR [SECONDS [SCAN_MS [SETTLE]]]]
#                            (default build/release, 60 s, 1000 ms, 5 s)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
seconds="${2:-60}"
scan="${3:-1000}"
settle="${4:-5}"
panel="$build/app/orlenta-panel"
. "$root/tests/bench/controller_common.sh"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
hz="$(getconf CLK_TCK)"

# Ticks of user and system time of a process or thread (fields 14 and 15 of its stat; the
# name in field 2 may hold blanks, so the fields are counted after its closing parenthesis).
ticks() {
  local stat
  stat="$(cat "$1/stat")"
  stat="${stat##*) }"
  set -- $stat
  echo $((${12} + ${13}))
}

# Nanoseconds on a processor of a thread (the first field of its schedstat), which counts
# what the ticks are too coarse for.
nanoseconds() {
  local first _
  read -r first _ <"$1/schedstat"
  echo "$first"
}

# Every thread of a process, one "TID TICKS NANOSECONDS NAME" a line.
threads() {
  local t
  for t in "/proc/$1/task/"*; do
    echo "${t##*/} $(ticks "$t") $(nanoseconds "$t") $(cat "$t/comm")"
  done
}

ms() { echo $(($1 * 1000 / hz)); }

# One reading of the panel and the simulator into the caller's variables WHEN, sim_WHEN and
# sim_ns_WHEN (WHEN: before or after), and its threads into $work/$name.WHEN.
reading() {
  local when="$1"
  printf -v "$when" '%s' "$(ticks "/proc/$pid")"
  threads "$pid" >"$work/$name.$when"
  if [ -n "$simulator" ]; then
    printf -v "sim_$when" '%s' "$(ticks "/proc/$simulator")"
    printf -v "sim_ns_$when" '%s' "$(threads "$simulator" | awk '{ s += $3 } END { print s }')"
  fi
}

measure() {
  local name="$1" simulator="${2:-}"
  "$panel" --panel "$work/$name" --platform offscreen >"$work/$name.log" 2>&1 &
  local pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the panel on $name ended early:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  local before sim_before=0 sim_ns_before=0
  reading before
  sleep "$seconds"
  local after sim_after=0 sim_ns_after=0
  reading after
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  local used=$((after - before))
  echo "$name: utime+stime $(ms "$used") ms in ${seconds} s" \
    "($(awk -v t="$used" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / hz / s }') %)"
  # The threads alive at both readings, by their time on a processor.
  awk -v s="$seconds" '
    NR == FNR { ns[$1] = $3; next }
    ($1 in ns) {
      name = $4; for (i = 5; i <= NF; i++) name = name " " $i
      d = $3 - ns[$1]; total += d
      printf "  thread %s (%s): %.2f ms\n", $1, name, d / 1e6
    }
    END { printf "  all threads: %.2f ms on a processor (%.4f %%)\n", total / 1e6, 100 * total / 1e9 / s }
  ' "$work/$name.before" "$work/$name.after"
  if [ -n "$simulator" ]; then
    echo "  the simulated controller: utime+stime $(ms $((sim_after - sim_before))) ms," \
      "$(awk -v d=$((sim_ns_after - sim_ns_before)) 'BEGIN { printf "%.2f", d / 1e6 }') ms on a processor"
  fi
}

serve controller
panel_folder controller "$port" "$scan"
panel_folder files
echo "idle for ${seconds} s after ${settle} s, ScanMs=${scan}, clock ticks of $((1000 / hz)) ms"
measure controller "$last_simulator"
measure files
