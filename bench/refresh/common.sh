# Shared by the refresh benchmarks: the median of numbers one a line on standard input, and a
# page server to refresh from.
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Sets work to a fresh folder, removed at exit, with the environment the program wants there
# (the offscreen platform, its temporary files and runtime folder in the folder), starts
# $build/bin/pagesrv with the arguments given, and sets port to its port.
start_pagesrv() {
  work=$(mktemp -d)
  server=
  trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
  mkdir -m 700 "$work/runtime"
  export QT_QPA_PLATFORM=offscreen TMPDIR="$work" XDG_RUNTIME_DIR="$work/runtime"
  "$build/bin/pagesrv" "$@" > "$work/port" &
  server=$!
  for _ in $(seq 50); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
  port=$(awk '/PORT/ {print $2}' "$work/port")
}
