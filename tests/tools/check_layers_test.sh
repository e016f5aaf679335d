#!/usr/bin/env bash
# scripts/check-layers on small trees of its own: a downward include passes; an include that
# points up fails even where it makes no loop; a layer including a tests/ folder, and a folder in
# no layer, fail too.
set -euo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree() {  # tree NAME FILE:INCLUDE ...: a src/ of header files, each including one header
  local root="$work/$1"; shift
  mkdir -p "$root/src/base" "$root/src/control/layout"
  echo '#pragma once' > "$root/src/base/value.h"
  echo '#pragma once' > "$root/src/control/layout/design.h"
  for pair in "$@"; do
    mkdir -p "$root/src/$(dirname "${pair%%:*}")"
    printf '#pragma once\n#include "%s"\n' "${pair#*:}" > "$root/src/${pair%%:*}"
  done
  echo "$root"
}

source "$(dirname "$0")/expect_check.sh"

expect 0 "every include points down" "$(tree down control/layout/design.h:base/value.h)"
expect 1 "base includes control/layout" "$(tree up base/value.h:control/layout/design.h)"
expect 1 "includes the tests of model/tests" "$(tree tests model/a.h:model/tests/fixture.h)"
expect 1 "is in no layer" "$(tree stray gadgets/a.h:base/value.h)"
expect 0 "every include points down" "$(tree testsup model/tests/t.cpp:hosts/qt/x.h)"
echo "check-layers behaves on all five trees"
