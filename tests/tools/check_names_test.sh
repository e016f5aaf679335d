#!/usr/bin/env bash
# scripts/check-names on small trees of its own: the control's names pass, alone and inside
# English ones, and so do German words in comments and texts; a new German name fails with its
# file and line, whether a listed word, a parameter's name inside another, an umlaut or a
# spelling of one as ae, oe or ue.
set -euo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {  # tree NAME LINE: a src/ with one source file holding LINE at its line 3
  local root="$work/$1"
  mkdir -p "$root/src/control/shell"
  printf '#pragma once\n// Herkunft, Hoehe: only a comment\n%s\n' "$2" > "$root/src/control/shell/a.h"
  echo "$root"
}

source "$(dirname "$0")/expect_check.sh"

ok="every German name is one of the control's own"
expect 0 "$ok" "$(tree names 'void PosObjekt(float Hoehe, int kennung, int kAufloesung_);')"
expect 0 "$ok" "$(tree english 'void onTasteClick(int pixelStep, bool queued, float value);')"
expect 0 "$ok" "$(tree texts 'const char* kCaption = "Steuerung wird gelesen";')"
expect 1 "src/control/shell/a.h:3: kFussTasteNeu (neu)" "$(tree listed 'int kFussTasteNeu;')"
expect 1 "a.h:3: designHoehe (hoehe)" "$(tree parameter 'int designHoehe;')"
expect 1 "a.h:3: größe (größe)" "$(tree umlaut 'int größe;')"
expect 1 "a.h:3: aenderungFaelle (faelle)" "$(tree spelt 'int aenderungFaelle;')"
echo "check-names behaves on all seven trees"
