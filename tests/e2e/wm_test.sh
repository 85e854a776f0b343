#!/usr/bin/env bash
# Real-binary test under a window manager from Debian, in an Xvfb of its own: twm, which puts
# each window into a frame with a title bar and publishes nothing, or openbox, which also
# publishes the frame's extents (EWMH). The stored position is the lower left corner of that
# frame. Starts and closes leave it where it is; a window the user drags comes back where it
# was left; a close request while the settings notebook is open is ignored, and the notebook's
# OK then saves; Escape cancels the notebook as soon as it is open.
# Usage: wm_test.sh twm|openbox BIN_DIR SCREENSHOT_DIR XCLOSE (wmready is taken from beside XCLOSE)
wm=$1
shift
source "$(dirname "$0")/session.sh" "$@"
source "$(dirname "$0")/e2e_settings.sh"

start_wm "$wm"
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
screenh=$(xdotool getdisplaygeometry | cut -d' ' -f2)

# The frame around window $1: its ancestor just below the root, border included, in root
# coordinates. Sets FX, FY, FW, FH, and corner, the lower left corner in the desktop's
# coordinates (origin lower left, y upwards), as "x y".
frame_geometry() {
  local w=$1 parent
  while parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ { print $4 }') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    w=$parent
  done
  eval "$(xwininfo -id "$w" | awk -F: '/Absolute upper-left X/ { print "FX=" $2 + 0 }
    /Absolute upper-left Y/ { print "FY=" $2 + 0 } /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
    /Border width/ { print "FW=" w + 2 * $2; print "FH=" h + 2 * $2 }')"
  corner="$FX $((screenh - FY - FH))"
}

# Waits until the frame of the main window has its lower left corner at $1; the placement is
# finished once the window manager has framed the window.
frame_at() {
  for _ in $(seq 100); do
    frame_geometry "$wid"
    [ "$corner" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
stored() { echo "$(field windowX) $(field windowY)"; }

"$bin/tarsel-ini" "$ini" set windowX=100 windowY=300 >/dev/null || fail "tarsel-ini set failed"

# Three starts and closes that leave the window alone.
for round in 1 2 3; do
  start_tarsel
  frame_at "100 300" || fail "start $round: the frame's corner is at ($corner), not (100 300)"
  [ $round -eq 1 ] && shot root "$wm-1-placed"
  close_tarsel
  [ "$(stored)" = "100 300" ] || fail "start $round: stored ($(stored)), not (100 300)"
done
ok "$wm: three starts and closes, the frame's corner stays at (100 300)"

# A drag of the title bar, as a user moves a window: 120 across and 80 down.
start_tarsel
frame_at "100 300" || fail "the frame's corner is at ($corner), not (100 300)"
frame_geometry "$wid"
client_geometry "$wid"
[ "$Y" -gt "$FY" ] || fail "$wm drew no title bar over the window"
tx=$((X + WIDTH / 2)) ty=$(((FY + Y) / 2))
xdotool mousemove "$tx" "$ty"
sleep 0.3
xdotool mousedown 1
sleep 0.2
for i in $(seq 10); do
  timeout 5 xdotool mousemove $((tx + 12 * i)) $((ty + 8 * i))
  sleep 0.05
done
xdotool mouseup 1
frame_at "220 220" || fail "after the drag the frame's corner is at ($corner), not (220 220)"
shot root "$wm-2-moved"
close_tarsel
[ "$(stored)" = "220 220" ] || fail "after the drag: stored ($(stored)), not (220 220)"
start_tarsel
frame_at "220 220" || fail "the next start puts the corner at ($corner), not (220 220)"
ok "$wm: dragged to (220 220), stored so, and back there at the next start"

# A close request (the window manager's close button, a task bar's) while Settings is open.
open_settings() {
  popup
  xdotool key Return
  cwid=$(find_window '^Tarsel Configuration$') || fail "the settings notebook did not open"
}
open_settings
"$xclose" "$wid"
sleep 1
kill -0 "$tarsel" 2>/dev/null || fail "the program ended on a close request while Settings was open"
shown '^Tarsel Configuration$' || fail "the notebook went away on the main window's close request"
shown '^Tarsel v1.0$' || fail "the main window went away while Settings was open"
shot root "$wm-3-close-ignored"
switch_to_fahrenheit "$cwid" || fail "could not switch the units"
for _ in $(seq 100); do shown '^Tarsel Configuration$' || break; sleep 0.05; done
ok "$wm: the close request during Settings was ignored"

# Escape cancels the notebook the moment it is open, with no click into it first.
open_settings
sleep 0.3
xdotool key Escape
for _ in $(seq 100); do shown '^Tarsel Configuration$' || break; sleep 0.05; done
shown '^Tarsel Configuration$' && fail "Escape did not cancel the freshly opened notebook"
close_tarsel
[ "$(field celsius)" = 0 ] || fail "the units chosen with OK were not saved (celsius $(field celsius))"
[ "$(stored)" = "220 220" ] || fail "stored ($(stored)) after Settings, not (220 220)"
ok "$wm: Escape cancelled the fresh notebook; OK after the ignored close saved Fahrenheit"
# Stored places beyond the screen's edges, as a monitor unplugged or a smaller screen leaves
# them: past the right edge, above the top, far off both: the whole frame shows, title bar
# and all.
screenw=$(xdotool getdisplaygeometry | cut -d' ' -f1)
whole() { [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le "$screenw" ] && [ $((FY + FH)) -le "$screenh" ]; }
for place in "900 100" "-200 600" "3000 2000"; do
  "$bin/tarsel-ini" "$ini" set "windowX=${place% *}" "windowY=${place#* }" >/dev/null ||
    fail "tarsel-ini set failed"
  start_tarsel
  for _ in $(seq 100); do
    frame_geometry "$wid"
    whole && break
    sleep 0.05
  done
  whole || fail "stored ($place): the frame is at $FX,$FY (${FW}x$FH), not inside ${screenw}x$screenh"
  shot root "$wm-4-inside-${place// /_}"
  close_tarsel
  ok "$wm: stored ($place), shown whole at $FX,$FY (${FW}x$FH), stored now ($(stored))"
done
echo "wm $wm: 1 passed, 0 failed"
