# How a test in shell ends when it cannot run here; sourced by the shell tests.
#   skip REASON               status 77, which ctest counts as skipped, with "SKIPPED: REASON";
#                             under CI=true, where every test can run (root on Debian 12 after
#                             scripts/install-deps), a failure instead: status 1, "FAILED: ...".
#   skip_unless_root REASON   status 77 for any user but root, whatever CI says: CI runs the
#                             suite as an unprivileged user too, where these cannot run.

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: skipped under CI=true, where this test is to run: $*"
    exit 1
  fi
  echo "SKIPPED: $*"
  exit 77
}

skip_unless_root() {
  [ "$(id -u)" -eq 0 ] && return
  echo "SKIPPED: $*"
  exit 77
}
