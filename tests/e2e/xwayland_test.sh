#!/usr/bin/env bash
# Black-box test on XWayland, as an X program runs in a Wayland session: a headless weston
# with its XWayland module, the program on the X display that weston opens. Weston's own
# window manager frames the window (title bar, border and a shadow) and decides where it goes;
# what counts is where weston shows it, which weston's scene graph tells (weston-debug), and
# what the output shows (weston-screenshooter). For stored places that fit, and near and beyond
# the bottom and right edges, the whole frame, title bar and border, lies on the output. The
# settings notebook opens from the keyboard, shows whole and closes with Escape.
# Usage: xwayland_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/harness.sh"
bin=$(realpath "$1")
shots=$2
xclose=$(realpath "$3")
mkdir -p "$shots"
rm -f "$shots"/*.png
on_failure() { [ -f "$work/tarsel.err" ] && tail -5 "$work/tarsel.err"; }
for tool in weston weston-debug weston-screenshooter xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -e /usr/bin/Xwayland ] || fail "Xwayland is not installed"

mkdir -m 700 "$work/runtime"
mkdir "$work/app" "$work/tmp"
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY QT_QPA_PLATFORM WAYLAND_DISPLAY
socket=tarsel-xwayland
outw=1024 outh=768
# --debug lets the tools read the scene graph and take screenshots; the pixman renderer draws
# the output, which the headless backend otherwise leaves undrawn.
weston --backend=headless-backend.so --use-pixman --width=$outw --height=$outh --xwayland \
  --debug --socket="$socket" --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do grep -q 'xserver listening on display' "$work/weston.log" && break; sleep 0.05; done
display=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*$')
[ -n "$display" ] || fail "weston opened no X display: $(tail -3 "$work/weston.log")"
export DISPLAY=$display WAYLAND_DISPLAY=$socket
# Xwayland itself starts with the first X client.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xwayland did not start on $display"

app=$work/app
ini=$app/tarsel.ini
cp "$bin/tarsel" "$bin/SO32DLL.so" "$bin/TCP32DLL.so" "$app/"
field() { "$bin/tarsel-ini" "$ini" | awk -v k="$1" '$1 == k { print $2; exit }'; }

# Where weston shows the window titled $1 (the main window when not given): its view in the
# scene graph, which holds the frame and the shadow weston draws around it, the same width on
# every side. The shadow's width is read once, from the frame window of a window that lies well
# inside the screen: X gives the shadow as black (its colour, without its alpha), so the frame
# proper is what trims off it. Sets VX VY VW VH (the view), FX FY FW FH (the frame proper on
# the output) and wid (the window).
shadow=
placed() {
  local title=${1:-Tarsel v1.0} graph view frame box
  graph=$(timeout 5 weston-debug scene-graph 2>/dev/null)
  view=$(echo "$graph" | grep -A1 "top-level window '$title'" |
    sed -n 's/.*position: (\(-\?[0-9]*\), \(-\?[0-9]*\)) -> (\(-\?[0-9]*\), \(-\?[0-9]*\)).*/\1 \2 \3 \4/p')
  # One view only: a closed window's fades out for a moment after it has gone.
  [[ $view =~ ^(-?[0-9]+)\ (-?[0-9]+)\ (-?[0-9]+)\ (-?[0-9]+)$ ]] || return 1
  VX=${BASH_REMATCH[1]} VY=${BASH_REMATCH[2]}
  VW=$((BASH_REMATCH[3] - VX)) VH=$((BASH_REMATCH[4] - VY))
  # The program may have made its window anew meanwhile to place it again.
  wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
  [ -n "$wid" ] || return 1
  if [ -z "$shadow" ]; then
    frame=$(xwininfo -tree -id "$wid" 2>/dev/null | awk '/Parent window id:/ { print $4 }')
    [ -n "$frame" ] || return 1
    timeout 10 import -window "$frame" "$work/frame.png" 2>/dev/null || return 1
    box=$(convert "$work/frame.png" -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    [ "${BASH_REMATCH[3]}" = "${BASH_REMATCH[4]}" ] &&
      [ $((VW - 2 * BASH_REMATCH[3])) = "${BASH_REMATCH[1]}" ] &&
      [ $((VH - 2 * BASH_REMATCH[3])) = "${BASH_REMATCH[2]}" ] ||
      fail "the frame proper ($box) is not the view (${VW}x$VH) less one shadow width all round"
    shadow=${BASH_REMATCH[3]}
  fi
  FX=$((VX + shadow)) FY=$((VY + shadow)) FW=$((VW - 2 * shadow)) FH=$((VH - 2 * shadow))
}
# The output as weston shows it, into $shots/xwayland-$1.png.
screenshot() {
  (cd "$shots" && timeout 10 weston-screenshooter >/dev/null 2>&1 &&
    mv "$(ls -t wayland-screenshot-*.png | head -1)" "xwayland-$1.png") ||
    echo "note: no screenshot xwayland-$1"
}
whole() { [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le $outw ] && [ $((FY + FH)) -le $outh ]; }

# The settings notebook from the keyboard alone, as the pointer cannot be used here (Xwayland
# under a headless weston ends on a synthetic pointer event): Shift+F10 opens the popup menu
# and Return takes its first item. The notebook shows whole on the output, Escape closes it,
# and the main window stays where it was. Leaves wid the main window's.
#   A headless weston has no keyboard and activates no window, so the X server sends keys to
# the window under the pointer, and Xwayland may not know which that is until the pointer
# moves; a window given the focus otherwise has it taken away by weston's window manager. The
# keys are therefore sent to the window they are meant for (xdotool key --window).
settings_from_keyboard() {
  local main="$FX $FY $FW $FH" before menu notebook cwid i
  before=$(program_windows)
  xdotool key --window "$wid" shift+F10
  # The menu is one more window of the program's.
  for i in $(seq 100); do
    menu=$(program_windows | grep -vxF "$before" | head -1)
    [ -n "$menu" ] && break
    sleep 0.05
  done
  [ -n "$menu" ] || fail "Settings: Shift+F10 opened no popup menu"
  sleep 0.3
  xdotool key --window "$menu" Return
  for i in $(seq 100); do placed "Tarsel Configuration" && break; sleep 0.1; done
  [ "$i" -lt 100 ] || fail "Settings: the notebook did not appear from the keyboard"
  # The menu is gone from the X server, though weston may still be fading it out on the output.
  ! program_windows | grep -qxF "$menu" || fail "Settings: the popup menu stayed up with the notebook"
  # The picture once weston has drawn the output again where the menu was.
  sleep 1.5
  screenshot settings
  whole || fail "Settings: the notebook is at $FX,$FY (${FW}x$FH), not inside the ${outw}x$outh output"
  notebook="$FX,$FY (${FW}x$FH)" cwid=$wid
  xdotool key --window "$cwid" Escape
  for i in $(seq 100); do
    xdotool search --onlyvisible --name '^Tarsel Configuration$' >/dev/null 2>&1 || break
    sleep 0.05
  done
  [ "$i" -lt 100 ] || fail "Settings: Escape did not close the notebook"
  placed || fail "Settings: the main window went away with the notebook"
  [ "$FX $FY $FW $FH" = "$main" ] ||
    fail "Settings: the main window moved from ($main) to ($FX $FY $FW $FH) with the notebook"
  ok "Settings from the keyboard: the notebook showed whole at $notebook and closed with Escape; the main window stayed"
}

# Stored places as the lower left corner of the frame (origin lower left, y up): one that fits
# well, one at the bottom edge, one at the lower right corner, one far beyond both.
for place in "100 300" "100 0" "900 0" "3000 -500"; do
  "$bin/tarsel-ini" "$ini" set "windowX=${place% *}" "windowY=${place#* }" >/dev/null ||
    fail "tarsel-ini set failed"
  (cd / && TMPDIR="$work/tmp" exec "$app/tarsel") >/dev/null 2>"$work/tarsel.err" &
  tarsel=$!
  pids+=($tarsel)
  wid=
  for _ in $(seq 200); do
    wid=$(xdotool search --onlyvisible --name '^Tarsel v1.0$' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$tarsel" 2>/dev/null || fail "stored ($place): the program ended by itself"
    sleep 0.05
  done
  [ -n "$wid" ] || fail "stored ($place): the main window did not appear"
  # The program may place the window again once it is framed; the place is read once it has
  # stayed the same for half a second.
  last= same=0
  for _ in $(seq 60); do
    sleep 0.1
    placed || continue
    [ "$FX $FY $FW $FH" = "$last" ] && same=$((same + 1)) || same=0
    last="$FX $FY $FW $FH"
    [ $same -ge 5 ] && break
  done
  [ -n "$last" ] || fail "stored ($place): weston's scene graph shows no main window"
  [ $same -ge 5 ] || fail "stored ($place): the window did not come to rest"
  name=${place// /_}
  screenshot "$name"
  whole || fail "stored ($place): the frame is at $FX,$FY (${FW}x$FH), not inside the ${outw}x$outh output"
  [ "$place" = "100 300" ] && settings_from_keyboard
  "$xclose" "$wid"
  for _ in $(seq 500); do kill -0 "$tarsel" 2>/dev/null || break; sleep 0.01; done
  kill -0 "$tarsel" 2>/dev/null && fail "stored ($place): the program did not end"
  wait "$tarsel"
  rc=$?
  [ $rc -eq 0 ] || fail "stored ($place): the program ended with $rc"
  for _ in $(seq 100); do
    timeout 5 weston-debug scene-graph 2>/dev/null | grep -q "top-level window 'Tarsel v1.0'" || break
    sleep 0.05
  done
  ok "stored ($place): the frame shows whole at $FX,$FY (${FW}x$FH) on the ${outw}x$outh output; stored now ($(field windowX) $(field windowY))"
done
echo "xwayland: 1 passed, 0 failed"
