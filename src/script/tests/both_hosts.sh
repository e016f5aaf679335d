#!/bin/sh
# Runs one session script through orlenta-panel on both hosts: each must hold every
# expectation, and both must print the same dumps. Each run has a copy of the panel folder of
# its own; where a dump names it, it is named alike before the dumps are compared.
# Usage: both_hosts.sh ORLENTA_PANEL SCRIPT PANEL_FOLDER
set -u
panel_binary=$1 script=$2 panel=$3
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
status=0
for host in memory qt; do
  "$panel_binary" --script "$script" --panel "$panel" --host "$host" \
    >"$work/$host.out" 2>"$work/$host.err"
  rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "--host $host: exit status $rc"
    cat "$work/$host.err"
    status=1
  fi
  copy=$(sed -n 's/^orlenta-panel: running the script on a copy of the panel folder: //p' \
    "$work/$host.err")
  awk -v copy="$copy" '{
    if (copy != "")
      while ((i = index($0, copy)) > 0)
        $0 = substr($0, 1, i - 1) "<copy>" substr($0, i + length(copy))
    print
  }' "$work/$host.out" >"$work/$host.dumps"
done
if ! diff -u "$work/memory.dumps" "$work/qt.dumps"; then
  echo "the dumps of --host memory (-) and --host qt (+) differ"
  status=1
fi
exit "$status"
