#!/usr/bin/env bash
# The fsyncs of the saves, counted on whole processes: `orlenta-panel --script FILE --host
# memory` on a copy of the sample folder, once with no OK and once with OKS OKs (each a flag
# touched, then footer key 10, then the host's loop for 50 ms as between an operator's
# touches), under `strace -f -e trace=fsync,fdatasync,sync_file_range,syncfs`, and attributed
# by thread: the main thread is the screen's. The same on the file store and against the
# simulated controller (the example map). What the OKs add is the run with OKs less the run
# without, which starts and stops the same. Where the main thread syncs during the OKs, its
# stacks follow (strace -k).
#
#   tests/bench/save_fsyncs.sh [BUILD_DIR [OKS]]   (default build/release, 20 OKs)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
oks="${2:-20}"
panel="$build/app/orlenta-panel"
. "$root/tests/bench/controller_common.sh"
syncs=fsync,fdatasync,sync_file_range,syncfs

# script N: start and show at level 5 with editing permitted, then N OKs, then a check that
# the last change was saved.
script() {
  printf 'set Ch-1.intern<.passwort> = 5\npermit yes\nstart\nshow\n'
  for _ in $(seq "$1"); do
    printf 'touch Tastatur 1\ntouch Fußzeile 10\nwait 50\n'
  done
  printf 'expect state Geaendert = false\n'
}

# trace NAME FOLDER N: runs the script of N OKs on FOLDER (the script runs on a copy of it)
# under strace, each sync with its stack; the trace in $work/NAME.trace, whose first line is
# the main thread's execve.
trace() {
  local name="$1" folder="$2" n="$3"
  script "$n" >"$work/$name.txt"
  if ! strace -f -y -k -e trace="execve,$syncs" -o "$work/$name.trace" \
    "$panel" --panel "$folder" --script "$work/$name.txt" --host memory \
    >"$work/$name.out" 2>"$work/$name.err"; then
    echo "save_fsyncs: the script of $n OKs failed ($name):" >&2
    cat "$work/$name.err" >&2
    exit 1
  fi
}

# counts NAME: "main CALL COUNT" and "other CALL COUNT" lines of the trace's completed syncs.
counts() {
  awk -v syncs="$syncs" '
    BEGIN { n = split(syncs, s, ","); for (i = 1; i <= n; ++i) want[s[i]] = 1 }
    NR == 1 { main = $1 }
    $1 ~ /^[0-9]+$/ {
      call = $2; sub(/\(.*/, "", call)
      if (!(call in want)) next
      if ($0 ~ /resumed>/) next
      who = ($1 == main) ? "main" : "other"
      count[who " " call]++
      if (who == "other") tids[$1] = 1
    }
    END {
      for (k in count) print k, count[k]
      t = 0; for (k in tids) ++t
      print "threads", "other", t
    }' "$work/$1.trace" | sort
}

# files NAME: how often each file was synced, by thread, the folder's path left out.
files() {
  awk -v syncs="$syncs" '
    BEGIN { n = split(syncs, s, ","); for (i = 1; i <= n; ++i) want[s[i]] = 1 }
    NR == 1 { main = $1 }
    $1 ~ /^[0-9]+$/ {
      call = $2; sub(/\(.*/, "", call)
      if (!(call in want) || $0 ~ /resumed>/) next
      file = $0; sub(/^[^<]*</, "", file); sub(/>.*/, "", file)
      sub(/^.*\/orlenta-script-[^\/]*/, "", file)
      if (file == "") file = "/"
      count[(($1 == main) ? "main" : "other") " " call " " file]++
    }
    END { for (k in count) print "  " k ": " count[k] }' "$work/$1.trace" | sort
}

# count FILE WHO CALL: one count from counts' output, 0 when absent.
count() {
  awk -v who="$2" -v call="$3" '$1 == who && $2 == call { print $3; found = 1 } END { if (!found) print 0 }' "$1"
}

report() {
  local label="$1" folder="$2"
  trace "$label-0" "$folder" 0
  trace "$label-n" "$folder" "$oks"
  counts "$label-0" >"$work/$label-0.counts"
  counts "$label-n" >"$work/$label-n.counts"
  echo "== $label: $oks OKs (whole process, with OKs / without)"
  printf '%-8s %-16s %8s %8s %8s\n' thread call "with" without "per OK"
  local main_added=0
  for who in main other; do
    for call in ${syncs//,/ }; do
      local a b
      a="$(count "$work/$label-n.counts" "$who" "$call")"
      b="$(count "$work/$label-0.counts" "$who" "$call")"
      [ "$a" = 0 ] && [ "$b" = 0 ] && continue
      printf '%-8s %-16s %8s %8s %8s\n' "$who" "$call" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" -v n="$oks" 'BEGIN { printf "%.2f", (a - b) / n }')"
      if [ "$who" = main ] && [ "$a" -gt "$b" ]; then main_added=1; fi
    done
  done
  printf '%-8s %s thread(s) besides the main one synced\n' other \
    "$(count "$work/$label-n.counts" threads other)"
  echo "by file, with OKs:"
  files "$label-n"
  echo "by file, without:"
  files "$label-0"
  printf 'all syncs on the main thread, with OKs / without: %s / %s\n' \
    "$(awk '$1 == "main" { s += $3 } END { print s + 0 }' "$work/$label-n.counts")" \
    "$(awk '$1 == "main" { s += $3 } END { print s + 0 }' "$work/$label-0.counts")"
  if [ "$main_added" = 1 ]; then
    echo "the main thread synced during the OKs; its standard error and stacks:"
    cat "$work/$label-n.err"
    awk -v syncs="$syncs" '
      BEGIN { n = split(syncs, s, ","); for (i = 1; i <= n; ++i) want[s[i]] = 1 }
      NR == 1 { main = $1 }
      $1 ~ /^[0-9]+$/ { call = $2; sub(/\(.*/, "", call); show = ($1 == main && call in want) }
      show { print }' "$work/$label-n.trace"
  fi
  echo
}

panel_folder file
report file-store "$work/file"
serve controller
panel_folder controller "$port"
report "controller" "$work/controller"
