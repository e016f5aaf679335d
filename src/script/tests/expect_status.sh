#!/bin/sh
# expect_status.sh STATUS TEXT COMMAND...: holds when the command exits with STATUS and prints
# TEXT (standard output or error). A copy of the panel folder that a failed session keeps
# must be there, and is removed again: the test leaves nothing behind.
status=$1
text=$2
shift 2
out=$("$@" 2>&1)
got=$?
printf '%s\n' "$out"
kept=$(printf '%s\n' "$out" | sed -n 's/^orlenta-panel: the copy is kept: //p' | tail -n 1)
case $kept in
  */orlenta-script-*)
    [ -d "$kept" ] || { echo "the kept copy $kept is not there"; exit 1; }
    rm -rf -- "$kept"
    ;;
  "") ;;
  *) echo "a kept copy outside the temporary folder: $kept"; exit 1 ;;
esac
[ "$got" = "$status" ] || { echo "exit status $got, not $status"; exit 1; }
printf '%s\n' "$out" | grep -qF -- "$text" || { echo "no \"$text\" in the output"; exit 1; }
