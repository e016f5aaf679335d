#!/usr/bin/env bash
# The README's "Updating a panel folder safely" runs as written: its block, taken from the
# README as it stands, with /srv/panel in a folder of the test's own and systemctl and chown
# standing in (they record their calls), on a panel that has not logged yet and on one that
# has. The new folder brings a Modbus.ini of its own, which stays; the live settings and the
# log come from the old folder.
#   update_recipe_test.sh ORLENTA_PANEL README SAMPLE_FOLDER
set -euo pipefail
panel="$1" readme="$2" sample="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/orlenta-recipe-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The indented block after the section's heading, up to the text that follows it.
recipe="$(awk '/^### Updating a panel folder safely/ { section = 1; next }
  section && /^    / { block = 1; print substr($0, 5); next }
  section && block && !/^$/ { exit }' "$readme")"
[ -n "$recipe" ] || { echo "no recipe block under 'Updating a panel folder safely'"; exit 1; }

mkdir "$work/bin"
for stand_in in systemctl chown; do
  printf '#!/bin/sh\necho "%s $*" >>"$RECIPE_CALLS"\n' "$stand_in" >"$work/bin/$stand_in"
  chmod +x "$work/bin/$stand_in"
done
ln -s "$(realpath "$panel")" "$work/bin/orlenta-panel"

# run NAME: the recipe on $work/NAME/srv/panel/machine7 with $work/NAME/new-folder.
run() {
  local at="$work/$1"
  (cd "$at" && PATH="$work/bin:$PATH" RECIPE_CALLS="$at/calls" QT_QPA_PLATFORM=offscreen \
    bash -euo pipefail -c "${recipe//\/srv\/panel/$at/srv/panel}") >"$at/out" 2>&1 || {
    cat "$at/out"
    echo "$1: the recipe failed"
    exit 1
  }
}
fail() {
  echo "$1"
  exit 1
}

# A panel that has never logged: no Log/ in the old folder.
for case in unlogged logged; do
  at="$work/$case"
  mkdir -p "$at/srv/panel"
  cp -a "$sample" "$at/srv/panel/machine7"
  cp -a "$sample" "$at/new-folder"
  cp "$sample/Parameter/Modbus.ini.example" "$at/new-folder/Parameter/Modbus.ini"
  printf 'Boolean Ch-1.intern<.neu> = True\n' >>"$at/new-folder/Parameter/Variables.txt"
  printf '[Password1]\r\nWord=live\r\n' >"$at/srv/panel/machine7/Parameter/Program.ini"
  if [ "$case" = logged ]; then
    mkdir "$at/srv/panel/machine7/Log"
    echo "an old audit" >"$at/srv/panel/machine7/Log/Audit.log"
    mkdir "$at/new-folder/Log"
    echo "the new folder's own" >"$at/new-folder/Log/Audit.log"
  fi
  run "$case"
  live="$at/srv/panel/machine7"
  cmp -s "$live/Parameter/Modbus.ini" "$sample/Parameter/Modbus.ini.example" ||
    fail "$case: the new folder's Modbus.ini was dropped"
  cmp -s "$live/Parameter/Variables.txt" "$sample/Parameter/Variables.txt" ||
    fail "$case: the live Variables.txt did not come along"
  [ "$(cat "$live/Parameter/Program.ini")" = "$(printf '[Password1]\r\nWord=live\r')" ] ||
    fail "$case: the live Program.ini did not come along"
  [ -d "$at/srv/panel/machine7.old" ] || fail "$case: no way back"
  grep -qx "systemctl stop orlenta-panel@machine7" "$at/calls" || fail "$case: not stopped"
  grep -qx "systemctl start orlenta-panel@machine7" "$at/calls" || fail "$case: not started"
  if [ "$case" = logged ]; then
    [ "$(cat "$live/Log/Audit.log")" = "an old audit" ] || fail "logged: the log did not come along"
  else
    [ ! -e "$live/Log" ] || fail "unlogged: a Log the old folder did not have"
  fi
done
# A new folder the check refuses: the folders stay where they were, and the panel starts again
# on the old one.
at="$work/refused"
mkdir -p "$at/srv/panel"
cp -a "$sample" "$at/srv/panel/machine7"
cp -a "$sample" "$at/new-folder"
printf '[Connection]\nHost=\n' >"$at/new-folder/Parameter/Modbus.ini"
run refused
[ ! -e "$at/srv/panel/machine7.old" ] || fail "refused: the folders changed places"
[ ! -e "$at/srv/panel/machine7/Parameter/Modbus.ini" ] || fail "refused: the new folder went live"
[ -d "$at/srv/panel/machine7.new" ] || fail "refused: the new folder is gone"
grep -qx "systemctl start orlenta-panel@machine7" "$at/calls" || fail "refused: not started"
echo "the README's update recipe ran as written, with and without Log/, and kept the old folder where the check refused the new"
