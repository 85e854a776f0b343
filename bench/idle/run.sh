#!/usr/bin/env bash
# What an open, idle window costs: the context switches of every thread of the process
# (voluntary and involuntary, from /proc/PID/task/*/status) over a quiet span, for Tarsel with
# no refresh interval, with an interval that does not fall due in the span, and with an
# interval of a (test-seam) 5-second minute, side by side with the smallest Qt Widgets
# program, all in one Xvfb at once. The page server answers the refreshes. The short minute
# is a test seam, so that copy is the tests' build of the program (build/tests/tarsel-seams).
# Usage: bench/idle/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=$(realpath "${1:-build}")
span=${2:-20}
work=$(mktemp -d)
pids=()
# The programs end before the X server and the page server they use: last started, first ended.
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(tr -dc '0-9' < "$work/display")
unset QT_QPA_PLATFORM
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

"$build/bin/pagesrv" --bind 127.0.0.1 --port 0 --port-file "$work/port" --log "$work/requests.log" >/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(tr -dc '0-9' < "$work/port")

# A folder of its own for each copy (one copy runs per settings file): the program, its
# modules and a ten-day forecast fetched just now, refreshed from source 1 through pagesrv.
prepare() {
  local dir=$work/$1 interval=$2 program=${3:-$build/bin/tarsel}
  mkdir "$dir"
  cp "$program" "$dir/tarsel"
  cp "$build"/bin/*.so "$dir/"
  "$build/bin/make-forecast-ini" "$dir/tarsel.ini"
  "$build/bin/tarsel-ini" "$dir/tarsel.ini" set source=1 proxyHost=127.0.0.1 "proxyPort=$port" \
    "lastRefresh=$(date +%s)" "refreshInterval=$interval" >/dev/null
}
prepare never 0
prepare waiting 1
[ -x "$build/tests/tarsel-seams" ] || { echo "no $build/tests/tarsel-seams: build with the tests"; exit 1; }
prepare due 1 "$build/tests/tarsel-seams"

switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# A 60-second minute never falls due in the span; a 5-second one does, several times.
(cd "$work/never" && exec ./tarsel) >/dev/null 2>&1 & pids+=($!); pid_never=$!
(cd "$work/waiting" && exec ./tarsel) >/dev/null 2>&1 & pids+=($!); pid_waiting=$!
(cd "$work/due" && TARSEL_TEST_MINUTE_MS=5000 exec ./tarsel) >/dev/null 2>&1 & pids+=($!); pid_due=$!
"$build/bin/bare-window" --label >/dev/null 2>&1 & pids+=($!); pid_bare=$!

# Every window shown, then a few seconds to settle.
for _ in $(seq 200); do
  [ "$(xdotool search --onlyvisible --name '^(Tarsel v1.0|Bare window)$' 2>/dev/null | wc -l)" -ge 4 ] && break
  sleep 0.05
done
sleep 3

before_requests=$(grep -c '^GET ' "$work/requests.log" 2>/dev/null || true)
declare -A before
for name in never waiting due bare; do
  eval "pid=\$pid_$name"
  before[$name]=$(switches "$pid")
done
sleep "$span"
after_requests=$(grep -c '^GET ' "$work/requests.log" 2>/dev/null || true)
refreshes=$(( ${after_requests:-0} - ${before_requests:-0} ))

printf "%-44s %s\n" "idle over $span s" "context switches (all threads)"
row() {
  local name=$1 label=$2 pid
  eval "pid=\$pid_$name"
  kill -0 "$pid" 2>/dev/null || { echo "$label: the program ended" >&2; exit 1; }
  printf "%-44s %6d\n" "$label" $(( $(switches "$pid") - ${before[$name]} ))
}
row never "tarsel, no refresh interval"
row waiting "tarsel, every 1 minute (none due)"
row due "tarsel, every 1 minute of 5 s ($refreshes refreshes)"
row bare "bare Qt window with a label"
