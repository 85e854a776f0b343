#!/usr/bin/env bash
# Black-box test: starts Tarsel from a fresh folder in Xvfb against the sample page server,
# refreshes from a source through the popup menu, switches to Fahrenheit in the settings
# notebook, closes, and checks the settings file; then starts it again.
# Usage: e2e_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/session.sh" "$@"

start_tarsel
ok "main window at ${winx},${winy} (${winw}x${winh})"
shot "$wid" 1-first-start

# Refresh from the second source: the menu opens on Settings; Refresh is the third item.
popup
shot root 2-popup
xdotool key Down Down Right
sleep 0.3
xdotool key Down Return
for _ in $(seq 100); do grep -q "GET " "$work/requests.log" 2>/dev/null && break; sleep 0.05; done
grep -q "GET http://www.cnn.com/" "$work/requests.log" || fail "no request for source 1 reached the server"
ok "the request went through the proxy"
sleep 1
shot "$wid" 3-after-refresh

# Settings: the menu opens with Settings selected.
popup
xdotool key Return
cwid=$(find_window '^Tarsel Configuration$') || fail "the settings notebook did not open"
shot "$cwid" 4-settings
source "$(dirname "$0")/e2e_settings.sh"
switch_to_fahrenheit "$cwid" || fail "could not switch the units"
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Tarsel Configuration$' >/dev/null 2>&1 || break; sleep 0.05; done
shot "$wid" 5-fahrenheit

xdotool windowmove "$wid" 150 120
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$wid")"
movedx=$X
close_tarsel
ok "closed"

size=$(stat -c %s "$ini")
[ "$size" -eq 1706 ] || fail "tarsel.ini is $size bytes"
[ "$(field source)" = 1 ] || fail "source is $(field source), not 1"
[ "$(field celsius)" = 0 ] || fail "celsius is $(field celsius), not 0"
days=$(field dayCount)
[ "${days:-0}" -gt 0 ] || fail "no days were stored"
[ "$(field statusText)" = "Done." ] || fail "the refresh ended with '$(field statusText)'"
wx=$(field windowX)
[ "$wx" -ge $((movedx - 20)) ] && [ "$wx" -le $((movedx + 20)) ] || fail "windowX $wx, moved to $movedx"
ok "tarsel.ini: 1706 bytes (the record and its block), source 1, Fahrenheit, $days days, window at x $wx"
cp "$ini" "$work/first.ini"

# The second start shows the same days, at the same place.
start_tarsel
shot "$wid" 6-second-start
[ $((winx - wx)) -ge -20 ] && [ $((winx - wx)) -le 20 ] || fail "second start at x $winx, stored $wx"
close_tarsel
cmp -s <(dd if="$work/first.ini" bs=1 skip=782 count=492 2>/dev/null) \
       <(dd if="$ini" bs=1 skip=782 count=492 2>/dev/null) ||
  fail "the forecast changed across a restart"
ok "second start: same days, same place"
echo "e2e: 1 passed, 0 failed"
