#!/bin/sh
# expect_status.sh STATUS TEXT COMMAND...: holds when the command exits with STATUS and prints
# TEXT (standard output or error).
status=$1
text=$2
shift 2
out=$("$@" 2>&1)
got=$?
printf '%s\n' "$out"
[ "$got" = "$status" ] || { echo "exit status $got, not $status"; exit 1; }
printf '%s\n' "$out" | grep -qF -- "$text" || { echo "no \"$text\" in the output"; exit 1; }
