#!/usr/bin/env bash
# Black-box test: starts Tarsel from a fresh folder in Xvfb against the sample page server,
# refreshes from a source through the popup menu, switches to Fahrenheit in the settings
# notebook, closes, and checks the settings file; then starts it again.
# Usage: e2e_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
set -uo pipefail
bin=$(realpath "$1")
shots=$2
xclose=$3
mkdir -p "$shots"
rm -f "$shots"/*.png
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -n "${DISPLAY:-}" ] && import -window root "$shots/failure.png" 2>/dev/null
  exit 1
}
ok() { echo "ok: $*"; }

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# A display of our own.
for n in $(seq 50 99); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
unset QT_QPA_PLATFORM
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"

# A fresh folder with the program, and the page server as its proxy.
cp "$bin/tarsel" "$bin/SO32DLL.so" "$bin/TCP32DLL.so" "$work/"
"$bin/pagesrv" --bind 127.0.0.1 --port 0 --port-file "$work/port" --log "$work/requests.log" >/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(tr -dc '0-9' < "$work/port")
[ -n "$port" ] || fail "pagesrv did not start"
"$bin/tarsel-ini" "$work/tarsel.ini" set proxyHost=127.0.0.1 "proxyPort=$port" >/dev/null ||
  fail "tarsel-ini set failed"

field() { "$bin/tarsel-ini" "$work/tarsel.ini" | awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }'; }

start_tarsel() {
  (cd /tmp && exec "$work/tarsel") &
  tarsel=$!
  pids+=($tarsel)
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarsel v1.0$' | head -1)
  [ -n "$wid" ] || fail "the main window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  winx=$X winy=$Y winw=$WIDTH winh=$HEIGHT
}

close_tarsel() {
  "$xclose" "$wid"
  for _ in $(seq 100); do kill -0 "$tarsel" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$tarsel" 2>/dev/null && fail "Tarsel did not exit after its window closed"
  wait "$tarsel"
  rc=$?
  [ $rc -eq 0 ] || fail "Tarsel exited with $rc"
}

# Opens the popup menu over the middle of the forecast.
popup() {
  xdotool mousemove $((winx + winw / 2)) $((winy + winh / 2))
  sleep 0.2
  xdotool click 3
  sleep 0.5
}

start_tarsel
ok "main window at ${winx},${winy} (${winw}x${winh})"
import -window "$wid" "$shots/1-first-start.png"

# Refresh from the second source: the menu opens on Settings; Refresh is the third item.
popup
import -window root "$shots/2-popup.png"
xdotool key Down Down Right
sleep 0.3
xdotool key Down Return
for _ in $(seq 100); do grep -q "GET " "$work/requests.log" 2>/dev/null && break; sleep 0.05; done
grep -q "GET http://www.cnn.com/" "$work/requests.log" || fail "no request for source 1 reached the server"
ok "the request went through the proxy"
sleep 1
import -window "$wid" "$shots/3-after-refresh.png"

# Settings: the menu opens with Settings selected.
popup
xdotool key Return
cwid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tarsel Configuration$' | head -1)
[ -n "$cwid" ] || fail "the settings notebook did not open"
import -window "$cwid" "$shots/4-settings.png"
source "$(dirname "$0")/e2e_settings.sh"
switch_to_fahrenheit "$cwid" || fail "could not switch the units"
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Tarsel Configuration$' >/dev/null 2>&1 || break; sleep 0.05; done
import -window "$wid" "$shots/5-fahrenheit.png"

xdotool windowmove "$wid" 150 120
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$wid")"
movedx=$X
close_tarsel
ok "closed"

size=$(stat -c %s "$work/tarsel.ini")
[ "$size" -eq 1678 ] || fail "tarsel.ini is $size bytes"
[ "$(field source)" = 1 ] || fail "source is $(field source), not 1"
[ "$(field celsius)" = 0 ] || fail "celsius is $(field celsius), not 0"
days=$(field dayCount)
[ "${days:-0}" -gt 0 ] || fail "no days were stored"
[ "$(field statusText)" = "Done." ] || fail "the refresh ended with '$(field statusText)'"
wx=$(field windowX)
[ "$wx" -ge $((movedx - 20)) ] && [ "$wx" -le $((movedx + 20)) ] || fail "windowX $wx, moved to $movedx"
ok "tarsel.ini: 1678 bytes, source 1, Fahrenheit, $days days, window at x $wx"
cp "$work/tarsel.ini" "$work/first.ini"

# The second start shows the same days, at the same place.
start_tarsel
import -window "$wid" "$shots/6-second-start.png"
[ $((winx - wx)) -ge -20 ] && [ $((winx - wx)) -le 20 ] || fail "second start at x $winx, stored $wx"
close_tarsel
cmp -s <(dd if="$work/first.ini" bs=1 skip=782 count=492 2>/dev/null) \
       <(dd if="$work/tarsel.ini" bs=1 skip=782 count=492 2>/dev/null) ||
  fail "the forecast changed across a restart"
ok "second start: same days, same place"
echo "e2e: 1 passed, 0 failed"
