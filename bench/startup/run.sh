#!/usr/bin/env bash
# Start-up time (exec to the main window mapped) and peak memory of Tarsel with a stored
# ten-day forecast, side by side with the smallest Qt Widgets program, in one Xvfb.
# Usage: bench/startup/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-15}
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT

cp "$build"/bin/tarsel "$build"/bin/*.so "$work"/ 2>/dev/null || cp "$build"/bin/tarsel "$work"/
"$build"/bin/make-forecast-ini "$work/tarsel.ini"
cp "$work/tarsel.ini" "$work/tarsel.ini.orig"

display=:$((90 + RANDOM % 100))
# -noreset: by default the server resets when its last client leaves, and a program started
# during the reset cannot connect.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# One run: prints "<ms from exec to mapped> <peak RSS kB>".
measure() {
  local title=$1; shift
  local start end pid
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  # xdotool's own --sync polls only twice a second; poll every few milliseconds instead.
  until xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1; do
    kill -0 $pid 2>/dev/null || { echo "$title ended before its window was shown" >&2; exit 1; }
    sleep 0.003
  done
  end=$(date +%s%N)
  sleep 0.3
  local rss
  rss=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$(( (end - start) / 1000000 )) $rss"
}

: > "$work/tarsel.txt"; : > "$work/bare.txt"; : > "$work/label.txt"
for i in $(seq "$rounds"); do
  cp "$work/tarsel.ini.orig" "$work/tarsel.ini"
  measure "Tarsel v1.0" "$work/tarsel" >> "$work/tarsel.txt"
  measure "Bare window" "$build/bin/bare-window" >> "$work/bare.txt"
  measure "Bare window" "$build/bin/bare-window" --label >> "$work/label.txt"
done

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
summary() {
  local t m
  t=$(cut -d' ' -f1 "$1" | median)
  m=$(cut -d' ' -f2 "$1" | median)
  printf "%-12s start-up median %4d ms   peak RSS median %6d kB   (%d rounds)\n" "$2" "$t" "$m" "$(wc -l < "$1")"
}
summary "$work/tarsel.txt" tarsel
summary "$work/bare.txt" bare-window
summary "$work/label.txt" "bare+label"
