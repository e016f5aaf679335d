# Sourced by the tests of the tree checks: expect STATUS TEXT ROOT runs "$check" --root ROOT and
# fails the test unless it exits STATUS and says TEXT.
expect() {
  local status=0 out name
  name=$(basename "$check")
  out=$("$check" --root "$3" 2>&1) || status=$?
  if [ "$status" -ne "$1" ]; then
    echo "$name on $3 exited $status, not $1: $out"; exit 1
  fi
  if ! grep -qF -- "$2" <<<"$out"; then
    echo "$name on $3 did not say '$2': $out"; exit 1
  fi
}
