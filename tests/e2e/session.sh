# Shared by the tests that drive the real binary in Xvfb. Source it with BIN_DIR,
# SCREENSHOT_DIR and the xclose tool as $1 $2 $3 (wmready is taken from beside xclose). It
# gives: $work (a fresh folder), $app (the program's folder in it, with tarsel, its modules
# and tarsel.ini naming the page server as proxy), $ini, a display of its own, and the
# helpers below. As in the demo, the page server answers a CONNECT with TLS, with a
# certificate from the demo's authority, which SSL_CERT_FILE names to the program.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
bin=$(realpath "$1")
shots=$2
xclose=$3
mkdir -p "$shots"
rm -f "$shots"/*.png
on_failure() {
  [ -n "${DISPLAY:-}" ] && timeout 10 import -window root "$shots/failure.png" 2>/dev/null
}

# A picture of window $1 (or "root") into $shots/$2.png, once the program is known alive.
shot() {
  if [ -n "${tarsel:-}" ] && ! kill -0 "$tarsel" 2>/dev/null; then
    wait "$tarsel"
    fail "Tarsel ended by itself with exit code $?"
  fi
  timeout 10 import -window "$1" "$shots/$2.png" 2>/dev/null || echo "note: no picture $2"
}

for tool in Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# A display of our own. Xvfb picks a free number itself (-displayfd) and reports it once it
# listens, so tests that start at the same time never race for one number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=:$(tr -dc '0-9' < "$work/display")
export DISPLAY=$display
unset QT_QPA_PLATFORM
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"

mkdir "$work/app" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
app=$work/app
ini=$app/tarsel.ini
# The shipped program, or the tests' build of it when the test put it in $program_build.
cp "${program_build:-$bin/tarsel}" "$app/tarsel"
cp "$bin/SO32DLL.so" "$bin/TCP32DLL.so" "$bin/TLS32DLL.so" "$app/"
sh "$(dirname "${BASH_SOURCE[0]}")/../../scripts/democerts.sh" "$work/democerts" ||
  fail "no demo certificates"
export SSL_CERT_FILE=$work/democerts/demo-ca.pem
"$bin/pagesrv" --bind 127.0.0.1 --port 0 --port-file "$work/port" --log "$work/requests.log" \
  --tls-cert "$work/democerts/pagesrv.pem" --tls-key "$work/democerts/pagesrv.key" >/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(tr -dc '0-9' < "$work/port")
[ -n "$port" ] || fail "pagesrv did not start"
"$bin/tarsel-ini" "$ini" set proxyHost=127.0.0.1 "proxyPort=$port" >/dev/null || fail "tarsel-ini set failed"

field() { "$bin/tarsel-ini" "$ini" | awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }'; }
requests() { grep -c "^GET " "$work/requests.log" 2>/dev/null || echo 0; }

# The inside of window $1, without a window manager's frame, in root coordinates: sets X, Y,
# WIDTH and HEIGHT. (xdotool's getwindowgeometry counts a reparenting frame's offset twice.)
client_geometry() {
  eval "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ { print "X=" $2 + 0 }
    /Absolute upper-left Y/ { print "Y=" $2 + 0 } /^ *Width/ { print "WIDTH=" $2 + 0 }
    /^ *Height/ { print "HEIGHT=" $2 + 0 }')"
}

# The visible window named $1 (a pattern), looked for $2 times (200: 10 s) and printed. A
# search is tried again when a window it looked at went away meanwhile (a menu closing, say),
# which ends xdotool with an X error.
find_window() {
  local found
  for _ in $(seq "${2:-200}"); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.05
  done
  return 1
}
shown() { find_window "$1" 3 >/dev/null; }

# Starts window manager $1 (twm or openbox) without any settings of the user's, and waits
# until it frames new windows; the property each puts on the root window to say it runs comes
# before that (wmready.c says why that matters for openbox).
start_wm() {
  local wmready
  wmready=$(dirname "$xclose")/wmready
  [ -x "$wmready" ] || fail "no wmready beside $xclose"
  command -v "$1" >/dev/null || fail "$1 is not installed"
  mkdir -p "$work/config"
  case $1 in
    twm) LC_ALL=C twm -f "$(dirname "${BASH_SOURCE[0]}")/twmrc" >"$work/$1.log" 2>&1 & ;;
    openbox) XDG_CONFIG_HOME=$work/config openbox >"$work/$1.log" 2>&1 & ;;
    *) fail "no such window manager here: $1" ;;
  esac
  pids+=($!)
  "$wmready" 20 || fail "$1 did not start: it framed no window within 20 s: $(cat "$work/$1.log")"
}

# Starts the program from another folder, as a user's desktop would, and waits for its window.
# $launch, when set, is a command the program is started through.
start_tarsel() {
  (cd / && TMPDIR="$work/tmp" exec ${launch:-} "$app/tarsel") &
  tarsel=$!
  pids+=($tarsel)
  wid=$(find_window '^Tarsel v1.0$' 400) || fail "the main window did not appear"
  client_geometry "$wid"
  winx=$X winy=$Y winw=$WIDTH winh=$HEIGHT
}

# Closes the window as a window manager's close button would, and waits for the exit;
# $closems is how long that took.
close_tarsel() {
  local start end rc
  start=$(date +%s%N)
  "$xclose" "$wid"
  for _ in $(seq 500); do kill -0 "$tarsel" 2>/dev/null || break; sleep 0.01; done
  end=$(date +%s%N)
  kill -0 "$tarsel" 2>/dev/null && fail "Tarsel did not exit after its window closed"
  wait "$tarsel"
  rc=$?
  [ $rc -eq 0 ] || fail "Tarsel exited with $rc"
  closems=$(( (end - start) / 1000000 ))
}

# Opens the popup menu over the middle of the forecast, with a click that lasts as long as a
# person's: under twm a menu opened by a press is closed again by a release that follows it
# within a millisecond or two.
popup() {
  local before
  before=$(program_windows | wc -l)
  xdotool mousemove $((winx + winw / 2)) $((winy + winh / 2))
  sleep 0.2
  xdotool mousedown 3
  sleep 0.1
  xdotool mouseup 3
  # The menu is one more window of the program's; on a loaded machine it may take a while to
  # come up, and keys sent before it would go to the main window.
  for _ in $(seq 100); do
    [ "$(program_windows | wc -l)" -gt "$before" ] && break
    sleep 0.02
  done
  sleep 0.3
}

# Opens the settings notebook with the popup menu's first item, "Settings"; sets $cwid to
# its window and CX, CY, CW, CH to its inside.
open_settings() {
  popup
  xdotool key Return
  cwid=$(find_window '^Tarsel Configuration$') || fail "the settings notebook did not open"
  sleep 0.5
  client_geometry "$cwid"
  CX=$X CY=$Y CW=$WIDTH CH=$HEIGHT
}

# Types $1 into source 0's URL field, the top one on the hosts page, in place of what it
# holds.
type_source0() {
  xdotool mousemove $((CX + CW * 290 / 489)) $((CY + CH * 130 / 364)) click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
  sleep 0.3
}

# Clicks OK, at its place in the dialog (65, 3 dialog units, 38 x 12, in a dialog of
# 220 x 160), and waits for the notebook to close.
settings_ok() {
  xdotool mousemove $((CX + (65 + 19) * CW / 220)) $((CY + CH - (3 + 6) * CH / 160)) click 1
  for _ in $(seq 100); do find_window '^Tarsel Configuration$' 1 >/dev/null || return 0; sleep 0.05; done
  fail "OK did not close the notebook"
}

# Picks source $1 in the Refresh submenu of the popup menu (Settings, View, Refresh). The
# submenu opens on its default item, the source last used. $refresh_sent is the time of the
# pick, in nanoseconds.
refresh_from() {
  local from downs
  from=$(field source)
  popup
  xdotool key Down Down Right
  sleep 0.3
  downs=$(( ($1 - ${from:-0} + 3) % 3 ))
  for _ in $(seq "$downs"); do xdotool key Down; done
  refresh_sent=$(date +%s%N)
  xdotool key Return
}
