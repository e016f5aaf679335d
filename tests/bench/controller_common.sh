# Shared by the controller's whole-process benchmarks (sourced, not run): a work folder removed
# at exit, simulated controllers on loopback stopped at exit, and panel folders aimed at them.
# Needs $root (the source tree) set by the script that sources it.

work="$(mktemp -d "${TMPDIR:-/tmp}/orlenta-controller-bench-XXXXXX")"
simulators=()
cleanup() {
  for pid in ${simulators[@]+"${simulators[@]}"}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf -- "$work"
}
trap cleanup EXIT

# serve NAME [OPTION...]: a simulated controller serving the example map with the sample
# values; its port in $port once it says where it serves.
serve() {
  local name="$1"
  shift
  /usr/bin/python3 "$root/scripts/simulate-controller" --port 0 \
    --map "$root/panel/Parameter/Modbus.ini.example" \
    --values "$root/panel/Parameter/Variables.txt" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  simulators+=($!)
  local pid=$!
  until grep -q '^controller serving on 127.0.0.1:' "$work/$name.out"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "the simulated controller $name did not start:" >&2
      cat "$work/$name.err" >&2
      exit 1
    fi
    sleep 0.05
  done
  port="$(sed -n 's/^controller serving on 127\.0\.0\.1://p' "$work/$name.out")"
  last_simulator="$pid"
}

# panel_folder NAME [PORT [SCAN_MS]]: a copy of the sample panel folder in $work/NAME; with a
# port, its settings in the controller there (TimeoutMs 1500, which a reply a second late
# meets; ScanMs as given, 1000 by default).
panel_folder() {
  local dir="$work/$1"
  cp -R "$root/panel" "$dir"
  rm -f -- "$dir/Parameter/Modbus.ini"
  if [ $# -ge 2 ]; then
    sed -e "s/^Port=5020/Port=$2/" -e 's/^TimeoutMs=500/TimeoutMs=1500/' \
      -e "s/^\[Connection\]/[Connection]\nScanMs=${3:-1000}/" \
      "$root/panel/Parameter/Modbus.ini.example" >"$dir/Parameter/Modbus.ini"
  fi
}
