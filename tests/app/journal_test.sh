#!/usr/bin/env bash
# A scripted session with --journal: its error report and its audit records reach the system
# journal with their priority and fields (the panel's name from [Panel] Name=, each record's
# link in the audit's hash chain), and no password does (canaries); the session's entries,
# exported and written by systemd-journal-remote into journal files as a collector has them,
# read back with --audit --journal-directory. Uses the journal
# that runs here; where none runs it starts systemd-journald of its own, in a mount namespace
# of its own with a private /run, so that the machine's /run stays untouched, and stops it.
# Exit status 77 (skipped) with the reason where no journal can be reached.
#   journal_test.sh ORLENTA_PANEL
set -euo pipefail
panel="$1"
sample="$(cd "$(dirname "$0")/../../panel" && pwd)"
journald=/lib/systemd/systemd-journald
remote=/lib/systemd/systemd-journal-remote
typed=Zq7Xw3Vb
stored=Jm4Rt8Kp

# skip, skip_unless_root
source "$(dirname "$0")/../skip.sh"

# session HOW: "--journal", or "service" for a run as systemd starts a service (INVOCATION_ID).
session() {
  local work option=() env=()
  if [ "$1" = service ]; then env=(INVOCATION_ID=0123456789abcdef0123456789abcdef); else option=("$1"); fi
  work="$(mktemp -d "${TMPDIR:-/tmp}/orlenta-journal-XXXXXX")"
  trap 'rm -rf "$work"' RETURN
  # The sample folder, with the variable of the logged-in operator named for the audit.
  cp -r "$sample" "$work/panel"
  printf '[Audit]\r\nOperator=Ch-1.intern<.benutzer>\r\n[Panel]\r\nName=Presse %s\r\n' "$1" \
    >>"$work/panel/Orlenta/Orlenta.ini"
  cat >"$work/session.txt" <<SCRIPT
set Ch-1.intern<.benutzer> = "Wartung Meier"
set parameter<.pass_4> = "$stored"
set Ch-1.intern<.passwort> = 5
permit yes
start
show
touch PasswortAusgabe 2
press Backspace
press Backspace
press Backspace
press Backspace
type "$typed"
press Enter
touch Tastatur 1
fail SetValue parameter<.pass_3>
touch Fußzeile 10
terminate
SCRIPT
  env TMPDIR="$work" QT_QPA_PLATFORM=offscreen "${env[@]}" "$panel" "${option[@]}" --script "$work/session.txt" --panel "$work/panel" \
    >"$work/out.txt" 2>&1 || { cat "$work/out.txt"; echo "the session failed"; return 1; }
  # The session ran on a copy under $work: its entries name that copy.
  journalctl --sync >/dev/null 2>&1 || true
  local entries="" tries=0
  while [ $tries -lt 120 ]; do
    entries="$(journalctl -o json --no-pager SYSLOG_IDENTIFIER=orlenta-panel 2>/dev/null |
      grep -F "\"ORLENTA_PANEL\":\"$work/" || true)"
    case "$entries" in *parameter\<.pass_1_tast\>*WerteSchreiben* | *WerteSchreiben*parameter\<.pass_1_tast\>*) break ;; esac
    tries=$((tries + 1))
    sleep 0.5
  done
  echo "$entries"
  expect() {
    grep -F "$1" <<<"$entries" | grep -qF "$2" || { echo "no entry with $1 and $2"; return 1; }
  }
  expect '"ORLENTA_PROCEDURE":"WerteSchreiben"' '"PRIORITY":"3"'
  expect '"ORLENTA_PROCEDURE":"WerteSchreiben"' '"ORLENTA_NUMBER":"'
  expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' '"PRIORITY":"5"'
  expect '"ORLENTA_VARIABLE":"parameter<.pass_1_tast>"' '"ORLENTA_NEW":"Boolean'
  expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' '"ORLENTA_OPERATOR":"Wartung Meier"'
  expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' "\"ORLENTA_PANEL_NAME\":\"Presse $1\""
  expect '"ORLENTA_PROCEDURE":"WerteSchreiben"' "\"ORLENTA_PANEL_NAME\":\"Presse $1\""
  expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' '"ORLENTA_AUDIT_RECORD":"'
  grep -F '"ORLENTA_VARIABLE":"parameter<.pass_1_tast>"' <<<"$entries" |
    grep -qE '"ORLENTA_AUDIT_HASH":"[0-9a-f]{64}"' || { echo "no hash in the audit entry"; return 1; }
  # This session's copy of the folder, which no other run's entries name.
  collected "$1" "$work" "$(grep -o '"ORLENTA_PANEL":"[^"]*"' <<<"$entries" | head -n 1 | cut -d '"' -f 4)"
  if grep -F '"ORLENTA_VARIABLE":"parameter<.pass_2>"' <<<"$entries" | grep -qF ORLENTA_NEW; then
    echo "a password's audit entry carries a value"
    return 1
  fi
  for canary in "$typed" "$stored"; do
    if grep -qF "$canary" <<<"$entries"; then
      echo "a password reached the journal"
      return 1
    fi
  done
  echo "$1: the report and the audit records reached the journal, no password did"
}

# The session's entries as a collector holds them: exported, written into journal files by
# systemd-journal-remote, read back through libsystemd by --audit --journal-directory.
collected() {
  [ -x "$remote" ] || { echo "$remote is not installed (scripts/install-deps)"; return 1; }
  local dir="$2/collected" out
  mkdir "$dir"
  journalctl -o export --no-pager SYSLOG_IDENTIFIER=orlenta-panel ORLENTA_PANEL="$3" |
    "$remote" --output="$dir/remote.journal" - 2>/dev/null
  out="$("$panel" --audit --journal-directory "$dir" --format json --variable 'parameter<.pass_1_tast>')"
  echo "$out"
  grep -qF "\"panel\":\"Presse $1\"" <<<"$out" || { echo "the collector's copy has no panel name"; return 1; }
  grep -qF '"operator":"Wartung Meier"' <<<"$out" || { echo "the collector's copy has no operator"; return 1; }
  grep -qE '"record":[0-9]+,"hash":"[0-9a-f]{64}"' <<<"$out" || { echo "the collector's copy has no link"; return 1; }
  [ "$(grep -c . <<<"$out")" -eq 1 ] || { echo "--variable did not filter the collector's copy"; return 1; }
}

if [ "${2:-}" = --own-journal ]; then
  # mount keeps a table of its own under /run/mount, which is the machine's until the private
  # /run is mounted: it goes to the test's folder instead.
  LIBMOUNT_UTAB="$(mktemp "${TMPDIR:-/tmp}/orlenta-utab-XXXXXX")"
  export LIBMOUNT_UTAB
  mount -n -t tmpfs tmpfs /run
  rm -f "$LIBMOUNT_UTAB"
  mkdir -p /run/systemd/journal /run/log/journal
  if [ -d /var/log/journal ]; then mount -n -t tmpfs tmpfs /var/log/journal; fi
  "$journald" &
  pid=$!
  trap 'kill $pid; wait $pid || true; rm -f "$LIBMOUNT_UTAB"' EXIT
  for _ in $(seq 1 600); do
    [ -S /run/systemd/journal/socket ] && break
    sleep 0.1
  done
  [ -S /run/systemd/journal/socket ] || { echo "systemd-journald did not start"; exit 1; }
  # Each on a line of its own: left of && a failed check would not end the script.
  session --journal
  session service
  exit
fi

if [ -S /run/systemd/journal/socket ] && journalctl -n 0 >/dev/null 2>&1; then
  # Each on a line of its own: left of && a failed check would not end the script.
  session --journal
  session service
  exit
fi
command -v journalctl >/dev/null || skip "no journal runs here and journalctl is not installed"
[ -x "$journald" ] || skip "no journal runs here and $journald is not installed"
skip_unless_root "no journal runs here, and starting one of its own needs root"
unshare --mount --propagation private true 2>/dev/null ||
  skip "no journal runs here, and no mount namespace can be made for one (unshare refused)"
exec unshare --mount --propagation private bash "$0" "$panel" --own-journal
