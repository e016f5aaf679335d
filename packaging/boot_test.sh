#!/usr/bin/env bash
# The service as systemd runs it: boots systemd as PID 1 in a PID, mount and cgroup namespace
# of its own, on a root of its own (the machine's /usr read-only, an empty /etc), with the
# panel package installed under /opt/orlenta. There it runs the postinst (user and groups),
# starts orlenta-panel@sample on the offscreen platform, runs the prerm and the postinst of an
# upgrade and the prerm of a removal, and checks that status 2 stays final while status 75 is
# tried again. Exit status 77 (skipped) with the reason where systemd cannot boot here; under
# CI=true, where it can, that is a failure (tests/skip.sh).
#   boot_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

# skip, skip_unless_root
source "$(dirname "$0")/../tests/skip.sh"

# The root's mounts, in the new namespaces; ends by becoming the root's systemd.
if [ "${1:-}" = --inside ]; then
  r="$2/root" pkg="$2/pkg"
  mount -t tmpfs -o mode=755 tmpfs "$r"
  mkdir -p "$r"/{usr,etc,var,run,tmp,proc,sys,dev,srv,root,opt/orlenta}
  mount --bind /usr "$r/usr"
  mount -o remount,bind,ro "$r/usr"
  mount --bind "$pkg" "$r/opt/orlenta"
  # A policy of the machine's that keeps packages from starting services (as container images
  # have) is not the booted system's.
  [ ! -e "$r/usr/sbin/policy-rc.d" ] || mount --bind /dev/null "$r/usr/sbin/policy-rc.d"
  for link in bin sbin lib lib64; do ln -s "usr/$link" "$r/$link"; done
  # /dev holds the pseudo devices and the two consoles, no device of the machine's.
  mount -t tmpfs -o mode=755 tmpfs "$r/dev"
  for node in null zero full random urandom tty; do
    touch "$r/dev/$node"
    mount --bind "/dev/$node" "$r/dev/$node"
  done
  mkdir "$r/dev/pts" "$r/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$r/dev/pts"
  ln -s pts/ptmx "$r/dev/ptmx"
  touch "$r/dev/console" "$r/dev/tty1"
  mount --bind "$BOOT_CONSOLE" "$r/dev/console"
  mount --bind "$BOOT_TTY1" "$r/dev/tty1"
  # /etc as a fresh system has it: root alone, no video or input group yet.
  echo 'root:x:0:0:root:/root:/bin/bash' >"$r/etc/passwd"
  echo 'root:x:0:' >"$r/etc/group"
  install -m 640 /dev/null "$r/etc/shadow"
  install -m 640 /dev/null "$r/etc/gshadow"
  for f in adduser.conf login.defs; do [ ! -f "/etc/$f" ] || cp "/etc/$f" "$r/etc/"; done
  ln -s ../usr/lib/os-release "$r/etc/os-release"
  : >"$r/etc/machine-id"
  mkdir -p "$r/etc/systemd/system"
  cp -r "$2/units/." "$r/etc/systemd/system/"
  exec chroot "$r" /usr/bin/env -i container=orlenta-boot-test /lib/systemd/systemd
fi

# Moves this shell into cgroups of its own, so that the booted systemd sees those as its root
# and leaves the machine's alone; then unshares. The cgroup v1 cpuset is not used by systemd.
if [ "${1:-}" = --enter ]; then
  while IFS=: read -r _ controllers path; do
    case "$controllers" in
      cpuset) continue ;;
      "") mount=/sys/fs/cgroup/unified && [ -d "$mount" ] || mount=/sys/fs/cgroup ;;
      name=systemd) mount=/sys/fs/cgroup/systemd ;;
      *) mount="/sys/fs/cgroup/$controllers" ;;
    esac
    [ -d "$mount" ] || continue
    group="$mount${path%/}/orlenta-boot.$$"
    [ -d "$group" ] || mkdir "$group"  # some kernels show one hierarchy under two names
    echo "$group" >>"$2/cgroups"
    echo $$ >"$group/cgroup.procs"
  done </proc/self/cgroup
  exec unshare --pid --fork --kill-child --mount --propagation private --cgroup --uts --ipc \
    bash "$0" --inside "$2"
fi

build="$1" source="$2"
skip_unless_root "booting systemd in namespaces of its own needs root"
for tool in unshare nsenter chroot python3 deb-systemd-invoke adduser; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x /lib/systemd/systemd ] || skip "systemd is not installed"
unshare --pid --fork --mount --cgroup true 2>/dev/null || skip "unshare cannot make PID, mount and cgroup namespaces here"
grep -q '^0::' /proc/self/cgroup || skip "no cgroup v2 hierarchy here"

work="$(mktemp -d "${TMPDIR:-/tmp}/orlenta-boot-XXXXXX")"
boot=""
finish() {
  if [ -n "$boot" ]; then
    kill -KILL "$(cat "$work/systemd.pid" 2>/dev/null)" 2>/dev/null || true
    wait "$boot" || true
  fi
  # The cgroups, deepest first, once the last process in them has gone.
  if [ -f "$work/cgroups" ]; then
    while read -r group; do
      for _ in $(seq 1 100); do
        find "$group" -depth -type d -exec rmdir {} + 2>/dev/null || true
        [ -d "$group" ] || break
        sleep 0.1
      done
    done <"$work/cgroups"
  fi
  # A root that stays mounted is never removed: it holds this machine's own folders.
  if mountpoint -q "$work/root" 2>/dev/null && ! umount -l "$work/root"; then
    echo "boot test: cannot unmount $work/root; left in place" >&2
    return
  fi
  rm -rf "$work"
}
trap finish EXIT
mkdir -p "$work/root" "$work/units"

# The package's files as dpkg would unpack them, the unit pointing at them, and a drop-in of
# the test's own: the offscreen platform, as there is no screen here.
DESTDIR="$work/pkg" cmake --install "$build" --component panel --prefix /usr >/dev/null
cp "$source"/packaging/{postinst,prerm,postrm} "$work/pkg/"
sed 's|^ExecStart=/usr/bin/|ExecStart=/opt/orlenta/usr/bin/|' \
  "$work/pkg/usr/lib/systemd/system/orlenta-panel@.service" >"$work/units/orlenta-panel@.service"
mkdir -p "$work/units/orlenta-panel@.service.d" "$work/units/orlenta-panel@later.service.d"
printf '[Service]\nEnvironment=QT_QPA_PLATFORM=offscreen\n' >"$work/units/orlenta-panel@.service.d/test.conf"
# An instance whose program ends as the panel does when its display's device is missing.
printf '[Service]\nExecStart=\nExecStart=/bin/sh -c "exit 75"\n' \
  >"$work/units/orlenta-panel@later.service.d/missing-display.conf"
printf '[Unit]\nDescription=The boot of the service test\n' >"$work/units/orlenta-boot.target"
ln -s orlenta-boot.target "$work/units/default.target"

python3 "$source/packaging/boot_consoles.py" "$work/console.log" bash "$0" --enter "$work" &
boot=$!
# The booted systemd: the child of unshare's child in this shell's tree.
systemd=""
for _ in $(seq 1 300); do
  for unshare in $(pgrep -P "$boot" -x unshare 2>/dev/null || true); do
    systemd="$(pgrep -P "$unshare" 2>/dev/null || true)"
  done
  [ -n "$systemd" ] && [ "$(cat "/proc/$systemd/comm" 2>/dev/null)" = systemd ] && break
  systemd=""
  sleep 0.1
done
[ -n "$systemd" ] || { cat "$work/console.log"; skip "systemd did not start as PID 1 here"; }
echo "$systemd" >"$work/systemd.pid"

in_boot() {
  nsenter --target "$systemd" --mount --pid --uts --ipc --root \
    /usr/bin/env -i -C / PATH=/usr/sbin:/usr/bin "$@"
}
# Up to three minutes: a boot beside the rest of the suite on two cores is slow. Under CI=true
# a boot that does not finish is a failure (tests/skip.sh), never a skip.
state=""
for _ in $(seq 1 1800); do
  state="$(in_boot systemctl is-system-running 2>/dev/null || true)"
  case "$state" in running | degraded) break ;; esac
  sleep 0.1
done
case "$state" in
  running | degraded) ;;
  *) cat "$work/console.log"; skip "systemd did not finish booting here ($state)" ;;
esac

# Runs a maintainer script in the boot, failing with its output.
maintainer() {
  local out
  out="$(in_boot sh "/opt/orlenta/$1" "${@:2}" 2>&1)" || fail "$*: $out"
}
fail() {
  echo "FAILED: $*"
  echo "--- console"; cat "$work/console.log"
  in_boot systemctl status --no-pager 'orlenta-panel@*' || true
  exit 1
}
show() { in_boot systemctl show -P "$2" "orlenta-panel@$1.service"; }
# Waits until a property of an instance has the value.
wait_for() {
  for _ in $(seq 1 600); do
    [ "$(show "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  fail "orlenta-panel@$1: $2 is $(show "$1" "$2"), not $3"
}

maintainer postinst configure
in_boot getent passwd orlenta-panel >/dev/null || fail "postinst made no user orlenta-panel"
for group in video input; do
  in_boot getent group "$group" >/dev/null || fail "postinst made no group $group"
done
in_boot install -d -o orlenta-panel -g orlenta-panel -m 700 /srv/panel/sample
in_boot cp -r /opt/orlenta/usr/share/orlenta/panel/. /srv/panel/sample/
in_boot chown -R orlenta-panel:orlenta-panel /srv/panel/sample
in_boot chmod -R go= /srv/panel/sample

in_boot systemctl enable --now orlenta-panel@sample || fail "systemctl enable --now orlenta-panel@sample"
wait_for sample ActiveState active
pid="$(show sample MainPID)"
[ "$(in_boot stat -c %U "/proc/$pid")" = orlenta-panel ] || fail "the panel does not run as orlenta-panel"
[ "$(in_boot readlink "/proc/$pid/fd/0")" = /dev/tty1 ] || fail "the panel's input is not its console"
# The panel holds its folder's lock (flock on the folder itself) once it has started on it. Read
# in /proc/locks, never tried: a try takes the lock for a moment, and a panel that starts in
# that moment is refused (status 2, for good), as it was on a loaded machine.
holds_lock() {
  in_boot cat /proc/locks | awk -v pid="$pid" -v inode=":$(in_boot stat -c %i /srv/panel/sample)" \
    '$2 == "FLOCK" && $5 == pid && substr($6, length($6) - length(inode) + 1) == inode { held = 1 }
     END { exit !held }'
}
for _ in $(seq 1 600); do
  holds_lock && break
  sleep 0.1
done
holds_lock || fail "the panel did not start on its folder"

# An upgrade stops the running instance (cleanly: status 0) and starts it again afterwards.
maintainer prerm upgrade 2.1.0
[ "$(show sample ActiveState)" = inactive ] || fail "prerm upgrade left orlenta-panel@sample running"
[ "$(show sample ExecMainStatus)" = 0 ] || fail "orlenta-panel@sample did not end cleanly"
in_boot grep -qx orlenta-panel@sample.service /run/orlenta-panel.upgrade ||
  fail "prerm upgrade did not note orlenta-panel@sample for the postinst"
maintainer postinst configure 2.1.0
wait_for sample ActiveState active
in_boot test ! -e /run/orlenta-panel.upgrade || fail "postinst left the list of instances behind"
# A removal stops it and starts nothing again.
maintainer prerm remove
[ "$(show sample ActiveState)" = inactive ] || fail "prerm remove left orlenta-panel@sample running"
in_boot test ! -e /run/orlenta-panel.upgrade || fail "prerm remove noted instances to start again"

# A folder that is not there (status 2) stays failed; a missing display (75) is tried again.
in_boot systemctl start orlenta-panel@missing || true
wait_for missing ActiveState failed
[ "$(show missing ExecMainStatus)" = 2 ] || fail "orlenta-panel@missing ended with $(show missing ExecMainStatus), not 2"
[ "$(show missing NRestarts)" = 0 ] || fail "status 2 was restarted"
in_boot systemctl start orlenta-panel@later || true
for _ in $(seq 1 600); do
  [ "$(show later NRestarts)" -ge 2 ] && break
  sleep 0.1
done
[ "$(show later NRestarts)" -ge 2 ] || fail "status 75 was not tried again ($(show later NRestarts) restarts)"
in_boot systemctl stop orlenta-panel@later
echo "orlenta-panel@sample started, stopped and started again around an upgrade under a booted systemd"
