#!/usr/bin/env bash
# A plant's panels audited in one place: a panel's save, with --journal, reaches a journal of
# the test's own (systemd-journald in a mount namespace with a private /run, as
# journal_test.sh starts it); systemd-journal-upload sends that journal over HTTP to a
# systemd-journal-remote collector on 127.0.0.1, and the collector's journal holds the save's
# audit record with its fields, and no password. Exit status 77 (skipped) with the reason where
# the journal's tools or the namespace are not at hand.
#   journal_remote_test.sh ORLENTA_PANEL
set -euo pipefail
panel="$1"
journald=/lib/systemd/systemd-journald
remote=/lib/systemd/systemd-journal-remote
upload=/lib/systemd/systemd-journal-upload
typed=Hv6Qs2Nd
stored=Wc9Lp4Tx

# skip, skip_unless_root
source "$(dirname "$0")/../skip.sh"

if [ "${2:-}" != --own-journal ]; then
  for tool in "$journald" "$remote" "$upload"; do
    [ -x "$tool" ] || skip "$tool is not installed (scripts/install-deps installs systemd-journal-remote)"
  done
  command -v journalctl >/dev/null || skip "journalctl is not installed"
  command -v python3 >/dev/null || skip "python3 is not installed"
  skip_unless_root "a journal of the test's own needs root"
  unshare --mount --propagation private true 2>/dev/null ||
    skip "no mount namespace can be made for a journal of the test's own (unshare refused)"
  exec unshare --mount --propagation private bash "$0" "$panel" --own-journal
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/orlenta-remote-XXXXXX")"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

# The journal of the test's own, in this mount namespace: mount's table goes to the work
# folder, as /run/mount is the machine's until the private /run is mounted.
export LIBMOUNT_UTAB="$work/utab"
mount -n -t tmpfs tmpfs /run
mkdir -p /run/systemd/journal /run/log/journal
if [ -d /var/log/journal ]; then mount -n -t tmpfs tmpfs /var/log/journal; fi
"$journald" &
pids+=($!)
for _ in $(seq 1 600); do
  [ -S /run/systemd/journal/socket ] && break
  sleep 0.1
done
[ -S /run/systemd/journal/socket ] || { echo "systemd-journald did not start"; exit 1; }

# A save at level 5: the password of level 2 changed, the keyboard flag of level 1 turned.
cat >"$work/session.txt" <<SCRIPT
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
touch Fußzeile 10
terminate
SCRIPT
if ! env TMPDIR="$work" QT_QPA_PLATFORM=offscreen "$panel" --journal --script "$work/session.txt" \
  >"$work/session.out" 2>&1; then
  cat "$work/session.out"
  echo "the session failed"
  exit 1
fi
journalctl --sync

# The collector on a port of the kernel's choosing, handed over as systemd would hand it
# ($LISTEN_FDS): nothing else can take the port between choosing and listening.
mkdir "$work/collected"
python3 - "$remote" "$work/collected" "$work/port" <<'PY' &
import os, socket, sys
remote, output, port_file = sys.argv[1:]
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
os.dup2(listener.fileno(), 3)
os.set_inheritable(3, True)
with open(port_file + ".new", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".new", port_file)
os.environ.update(LISTEN_FDS="1", LISTEN_PID=str(os.getpid()))
os.execv(remote, [remote, "--listen-http=-3", "--output=" + output, "--split-mode=host"])
PY
pids+=($!)
for _ in $(seq 1 600); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
[ -s "$work/port" ] || { echo "the collector did not start"; exit 1; }
port="$(cat "$work/port")"

# The panel's journal, uploaded once, to the end.
if ! "$upload" --url="http://127.0.0.1:$port" --directory=/run/log/journal --follow=no \
  >"$work/upload.out" 2>&1; then
  cat "$work/upload.out"
  echo "systemd-journal-upload failed"
  exit 1
fi
# The collector closes its journal when it stops.
kill "${pids[1]}"
wait "${pids[1]}" || true

collected="$(journalctl --directory="$work/collected" -o json --no-pager SYSLOG_IDENTIFIER=orlenta-panel)"
expect() {
  grep -F "$1" <<<"$collected" | grep -qF "$2" || {
    echo "the collector has no entry with $1 and $2:"
    echo "$collected"
    exit 1
  }
}
expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' '"PRIORITY":"5"'
expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' '"ORLENTA_MACHINE":"'
expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' '"ORLENTA_LEVEL":"5"'
expect '"ORLENTA_VARIABLE":"parameter<.pass_2>"' "\"ORLENTA_PANEL\":\"$work/"
expect '"ORLENTA_VARIABLE":"parameter<.pass_1_tast>"' '"ORLENTA_NEW":"Boolean'
if grep -F '"ORLENTA_VARIABLE":"parameter<.pass_2>"' <<<"$collected" | grep -qF ORLENTA_NEW; then
  echo "a password's audit entry carries a value at the collector"
  exit 1
fi
everything="$(journalctl --directory="$work/collected" -o export --no-pager)"
for canary in "$typed" "$stored"; do
  if grep -qF "$canary" <<<"$everything"; then
    echo "a password reached the collector"
    exit 1
  fi
done
echo "the save's audit records reached the collector on 127.0.0.1:$port, no password did"
