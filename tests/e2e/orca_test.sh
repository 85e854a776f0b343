#!/usr/bin/env bash
# What Orca, the screen reader, says of the program: the real binary in Xvfb under openbox,
# with a session bus, the accessibility bus of at-spi2-core, speech-dispatcher with its dummy
# output module, and Orca itself, driven with xdotool. Orca's debug log holds a line for
# everything it would say ("SPEECH OUTPUT: '...'"); the test reads those lines. It hears:
# the focused day with its condition in the detail and the icon view, "Done." and "Error."
# after a refresh started with F5, a combo box's value and its new value after Down, and a
# radio button's name and state. Qt's complaints about the program's accessible objects must
# not appear on its stderr.
# Usage: orca_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "${BASH_SOURCE[0]}")/session.sh" "$@"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
probe="/usr/bin/python3 $here/a11y_probe.py"
for tool in orca speech-dispatcher gsettings dbus-launch; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed"

# Source 1's page server closes without a reply, so that a refresh from it fails.
"$bin/tarsel-ini" "$ini" set "url[1]=http://www.cnn.com/WEATHER/close.html" >/dev/null ||
  fail "tarsel-ini set failed"

# A home of the test's own: Orca's settings, the desktop settings that gsettings writes, and
# the sound setting of the speech output stay inside $work.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
gsettings set org.gnome.desktop.interface toolkit-accessibility true ||
  fail "gsettings could not turn on the toolkits' accessibility"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)

# speech-dispatcher on a socket of its own, with the dummy module as its only voice; the
# module's sound goes to libao's null device.
mkdir "$work/speechd"
printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n' \
  > "$work/speechd/speechd.conf"
echo default_driver=null > "$HOME/.libao"
speech-dispatcher --run-single --config-dir "$work/speechd" --communication-method unix_socket \
  --socket-path "$work/speechd.sock" --timeout 0 --log-dir "$work" >"$work/speechd.out" 2>&1 &
pids+=($!)
export SPEECHD_ADDRESS=unix_socket:$work/speechd.sock
for _ in $(seq 100); do [ -S "$work/speechd.sock" ] && break; sleep 0.1; done
[ -S "$work/speechd.sock" ] || fail "speech-dispatcher did not start: $(cat "$work/speechd.out")"

start_wm openbox

# Orca as its launcher starts it with --debug-file, its log written line by line (orca_run.py).
log=$work/orca.log
/usr/bin/python3 "$here/orca_run.py" "$log" >"$work/orca.out" 2>&1 &
pids+=($!)
on_failure() {
  [ -n "${DISPLAY:-}" ] && timeout 10 import -window root "$shots/failure.png" 2>/dev/null
  cp "$log" "$shots/orca-debug.log" 2>/dev/null
  echo "Orca said:"
  said 0 | tail -40
}

# What Orca said after line $1 of its log, one utterance a line.
said() {
  tail -n +"$(($1 + 1))" "$log" 2>/dev/null |
    sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\\(.*\\)'\\s*{.*/\\1/p"
}
mark() { wc -l < "$log"; }
# Waits up to $3 tenths of a second (default 100) until Orca has said, after line $1 of its
# log, an utterance that matches the extended regular expression $2 whole.
heard() {
  for _ in $(seq "${3:-100}"); do
    said "$1" | grep -qxE -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
# A text as a regular expression that matches it literally.
literal() { printf '%s' "$1" | sed 's/[][\.*^$?+(){}|/]/\\&/g'; }
key() { xdotool key --delay 100 "$@"; }

for _ in $(seq 300); do grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$log" || fail "Orca did not start: $(tail -3 "$log") $(tail -5 "$work/orca.out")"
grep -q "ERROR: Speech Dispatcher service failed to connect" "$log" &&
  fail "Orca could not reach speech-dispatcher: $(cat "$work/speechd.out")"

m=$(mark)
start_tarsel 2>"$work/tarsel.err"
# The window Orca announces is the program's own frame, which it takes as the active window.
heard "$m" 'Tarsel v1\.0 frame\.' 150 || fail "Orca did not announce the main window"
heard "$m" 'Weather forecast tree\.' 100 || fail "Orca did not announce the forecast view"
ok "Orca announced the main window and its forecast view"

# Waits until the page server has had more than $1 requests.
sent_after() {
  for _ in $(seq 100); do [ "$(requests)" -gt "$1" ] && return 0; sleep 0.1; done
  return 1
}

# F5 refreshes; the status line's "Done." is spoken though the focus is in the view.
m=$(mark) before=$(requests)
key F5
sent_after "$before" || fail "F5 sent no request"
heard "$m" 'Done\.' 150 || fail "Orca did not say Done. after F5"
ok "after F5 Orca said \"Done.\""
# The new days fill the view with the focus on the first, which Orca reads.
heard "$m" '(Mon|Tue|Wed|Thu|Fri|Sat|Sun), .*' 50 || fail "Orca did not read the first new day"

# The detail view: Down moves to the next day, which Orca reads with its condition.
# The view's row of cells says which day has the focus and what its condition is.
m=$(mark)
key Down
heard "$m" '(Mon|Tue|Wed|Thu|Fri|Sat|Sun), .*' 50 || fail "Orca said no day after Down in the detail view"
$probe tree > "$work/tree" 2>/dev/null
mapfile -t row < <(awk -F'\t' '$2 == "table cell" { cell[++n] = $3; if ($5 ~ /focused/) at = n }
  END { if (at) { print cell[at]; print cell[at + 3] } }' "$work/tree")
day=${row[0]:-} condition=${row[1]:-}
[ -n "$day" ] && [ -n "$condition" ] || fail "no focused day in the detail view: $(grep 'table cell' "$work/tree" | head -8)"
heard "$m" "$(literal "$day")\\." 30 || fail "Orca did not say the focused day '$day'"
heard "$m" "$(literal "$condition")\\." 30 || fail "Orca did not say the condition '$condition' of $day"
ok "Down in the detail view: Orca said \"$day\" and \"$condition\""

# The icon view (Settings, Views, Icon from the popup menu); Right moves to the next day,
# which Orca reads as the list item's name, the day with its condition.
m=$(mark)
key shift+F10
heard "$m" 'Settings\.' 50 || fail "the popup menu did not open"
key Down Right Return
heard "$m" 'List with [0-9]+ items\.' 50 || fail "Orca did not announce the icon view"
m=$(mark)
key Right
heard "$m" '(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [^:]*: .*, .+\.' 50 || fail "Orca said no day after Right in the icon view"
$probe tree > "$work/tree" 2>/dev/null
item=$(awk -F'\t' '$2 == "list item" && $5 ~ /focused/ { print $3; exit }' "$work/tree")
[ -n "$item" ] || fail "no focused day in the icon view"
heard "$m" "$(literal "$item")\\." 30 || fail "Orca did not say the focused day '$item'"
ok "Right in the icon view: Orca said \"$item\""

# A refresh that fails: source 1 from the Refresh submenu, then F5 again from that source.
m=$(mark)
key shift+F10
heard "$m" 'Settings\.' 50 || fail "the popup menu did not open"
key Down Down Right Down Return
heard "$m" 'Error\.' 150 || fail "the refresh from source 1 did not fail aloud"
m=$(mark) before=$(requests)
key F5
sent_after "$before" || fail "F5 sent no request to the failing source"
heard "$m" 'Error\.' 150 || fail "Orca did not say Error. after F5"
ok "after F5 from the failing source Orca said \"Error.\""

# The settings notebook: Tab from the tab row reaches the first source's radio button,
# which Orca names with its state.
m=$(mark)
key shift+F10
heard "$m" 'Settings\.' 50 || fail "the popup menu did not open"
key Return
heard "$m" 'Tarsel Configuration dialog.*' 100 || fail "Orca did not announce the settings notebook"
heard "$m" 'Settings page tab list\.' 50 || fail "the focus is not on the tab row"
m=$(mark)
key Tab
heard "$m" 'usatoday\.com\.' 50 || fail "Orca did not name the radio button"
heard "$m" '(not )?selected radio button' 30 || fail "Orca did not say the radio button's state"
ok "the radio button: Orca said \"$(said "$m" | grep -E 'usatoday|radio' | paste -sd ' ')\""

# Page 2: its first field has the focus, then two Tabs reach the units box past the charset
# box; Orca says the units box's label and its value, and after Down its new value.
m=$(mark)
key alt+Next
heard "$m" 'Refresh every [0-9]* ?spin button\.' 100 || fail "Orca did not announce page 2's first field"
m=$(mark)
key Tab Tab
heard "$m" 'Output: combo box\.' 100 || fail "Orca did not name the units box: $(said "$m" | paste -sd ' ')"
heard "$m" '°Celsium\.' 30 || fail "Orca did not say the units box's value: $(said "$m" | paste -sd ' ')"
m=$(mark)
key Down
heard "$m" '°Fahrenheit\.' 50 || fail "Orca did not say the new value after Down"
ok "the units box: Orca said \"Output: combo box.\", \"°Celsium.\", and after Down \"°Fahrenheit.\""
key Escape
for _ in $(seq 50); do shown '^Tarsel Configuration$' || break; sleep 0.1; done

close_tarsel
# Qt's complaints about accessible objects that the program made: none.
for complaint in 'QAccessibleTable::indexOfChild' 'does not implement text interface' \
  'Cannot create accessible child interface'; do
  grep -F "$complaint" "$work/tarsel.err" && fail "stderr has: $complaint"
done
ok "no complaint about the accessible objects on stderr"
echo PASS
