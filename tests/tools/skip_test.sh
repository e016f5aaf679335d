#!/usr/bin/env bash
# tests/skip.sh, how a shell test ends when it cannot run: a skip (77) outside CI, a failure (1)
# under CI=true, where every test can run; one that needs root skips for any other user
# whatever CI says (checked as nobody where the suite runs as root).
set -euo pipefail
skip_sh="$1"

ends() {  # ends STATUS ENVIRONMENT... -- COMMAND: the sourced helper's command ends so
  local want="$1" got=0
  shift
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  env ${env[@]+"${env[@]}"} bash -c "source '$skip_sh'; $*" >/dev/null || got=$?
  [ "$got" -eq "$want" ] || { echo "FAILED: $* with ${env[*]:-no CI}: status $got, not $want"; exit 1; }
}

ends 77 CI= -- 'skip "no journal here"'
ends 1 CI=true -- 'skip "no journal here"'
ends 77 CI=1 -- 'skip "no journal here"'
ends 0 CI=true -- '[ "$(id -u)" -eq 0 ] || exit 0; skip_unless_root "needs root"; exit 0'
if [ "$(id -u)" -eq 0 ] && [ -x /usr/bin/setpriv ]; then
  ends 77 CI=true -- '/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups bash -c "source '"'$skip_sh'"'; skip_unless_root \"needs root\""'
elif [ "$(id -u)" -ne 0 ]; then
  ends 77 CI=true -- 'skip_unless_root "needs root"'
fi
echo "skip.sh: skips outside CI, fails under CI=true, needs-root skips for other users"
