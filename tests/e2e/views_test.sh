#!/usr/bin/env bash
# The forecast's rain, wind and weather now, through a screen reader's eyes: the real binary
# in Xvfb under openbox, source 0 a typed place that the page server answers (Open-Meteo's
# place search and forecast over https in its tunnel), refreshed with F5. The detail view's
# Rain and Wind columns, the days' texts and the line of the weather now are read through
# AT-SPI (a11y_probe.py); then the wind and rain units are changed on the options page with
# the keyboard, and what is on screen follows them after OK. A page layout's source, which
# has none of these values, shows neither the columns nor the line. The values come back
# after a start, from the settings file, and wttr.in's forecast shows them too.
# Usage: views_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE (wmready is taken from beside XCLOSE)
source "$(dirname "${BASH_SOURCE[0]}")/session.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

# The accessible tree into $work/tree, and a copy for the record into $shots.
tree() { $probe tree > "$work/tree" 2>/dev/null; cp "$work/tree" "$shots/tree-$1.txt"; }
# The names of the objects of role $1 in the tree, one a line.
named() { awk -F'\t' -v r="$1" '$2 == r && $3 != "" { print $3 }' "$work/tree"; }
# The detail view's cells hold a day's rain in $1 (mm with a tenth, in with hundredths) and a
# day's wind in $2; $3 says when, for the failure.
cells_in() {
  local amount='[0-9]+\.[0-9]'
  [ "$1" = in ] && amount='[0-9]+\.[0-9]{2}'
  named "table cell" | grep -qE "^[0-9]+% $amount $1\$" ||
    fail "$3 no cell holds a day's rain in $1: $(named 'table cell' | head -12 | tr '\n' '|')"
  named "table cell" | grep -qE "^(N|NE|E|SE|S|SW|W|NW) [0-9]+ $2\$" ||
    fail "$3 no cell holds a day's wind in $2: $(named 'table cell' | head -12 | tr '\n' '|')"
}

# Runs the keys $@ that start a refresh and waits until the status bar says it ended Done.
refresh_with() {
  local before
  before=$(grep -c '^name	status bar	Done\.' "$events")
  key "$@"
  for _ in $(seq 200); do
    [ "$(grep -c '^name	status bar	Done\.' "$events")" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(grep -c '^name	status bar	Done\.' "$events")" -gt "$before" ] ||
    fail "the refresh did not end Done.: $(grep 'status bar' "$events" | tail -3)"
  sleep 0.8
}

"$bin/tarsel-ini" "$ini" set "url[0]=Berlin" "url[2]=http://wttr.in/Moscow?format=j1" source=0 \
  viewCommand=504 >/dev/null ||
  fail "tarsel-ini set failed"
start_tarsel
await_event '^focus	(tree|list)	Weather forecast$' 80 || fail "the view did not take the focus"
tree 0-start
named label | grep -q '^Now ' && fail "a weather now shows before any forecast: $(named label | grep '^Now ')"

refresh_with F5
shot "$wid" 1-detail-kmh-mm
tree 1-detail
grep -q 'geocoding' "$work/requests.log" || fail "the place was not looked up: $(cat "$work/requests.log")"
# The headings of the detail view: the four of before, then Rain and Wind.
headings=$(named "table column header" | tr '\n' ',')
case $headings in
*"Cloudy,Rain,Wind,"*) ;;
*) fail "the detail view's headings are $headings" ;;
esac
cells_in mm km/h "after the refresh"
now=$(named label | grep '^Now ' | head -1)
echo "$now" | grep -qE '^Now -?[0-9]+\.[0-9]°C, feels -?[0-9]+\.[0-9]°C, [A-Z][a-z ,]+, (N|NE|E|SE|S|SW|W|NW) [0-9]+ km/h$' ||
  fail "the weather now reads \"$now\""
ok "detail view: Rain and Wind columns (\"$(named 'table cell' | grep -m1 -E '^[0-9]+% ')\", \"$(named 'table cell' | grep -m1 -E '^[NESW]+ [0-9]+ km/h$')\"); \"$now\""

# The name view, from the popup menu: each day's line ends with its chance of rain.
key shift+F10
key Down Right Down Return
sleep 1
tree 2-name
shot "$wid" 2-name-view
named "list item" | grep -qE '^[A-Z][a-z]{2}, [A-Z][a-z]{2} [0-9]+: -?[0-9.]+°C \.\.\. -?[0-9.]+°C, [0-9]+%' ||
  fail "no day's line ends with its chance: $(named 'list item' | head -3 | tr '\n' '|')"
ok "name view: $(named 'list item' | head -1)"

# Options page, keyboard only: the wind in m/s (one down from km/h), the rain in inches.
key shift+F10
key Return
for _ in $(seq 50); do dialog_up && break; sleep 0.1; done
dialog_up || fail "Settings did not open"
sleep 0.5
key alt+Next
tab_to "combo box" "Wind:"
key Down
tab_to "combo box" "Rain:"
key Down
shot root 3-options-units
key Return
for _ in $(seq 30); do dialog_up || break; sleep 0.1; done
dialog_up && fail "Return did not close Settings"
sleep 0.8
key shift+F10
key Down Right Down Down Return
sleep 1
tree 3-units
shot "$wid" 3-detail-ms-inches
cells_in in m/s "after OK"
now=$(named label | grep '^Now ' | head -1)
echo "$now" | grep -qE ' [0-9]+ m/s$' || fail "the weather now does not follow the wind unit: \"$now\""
ok "after OK: $(named 'table cell' | grep -m1 -E '^[0-9]+% .* in$'), \"$now\""

# Kept across a start: closed and started again, with no refresh, the window shows the days'
# rain and wind and the weather now from the settings file, in the units chosen.
close_tarsel
fetched=$(grep -c . "$work/requests.log")
focused=$(grep -c '^focus	\(tree\|list\)	Weather forecast$' "$events")
start_tarsel
for _ in $(seq 80); do
  [ "$(grep -c '^focus	\(tree\|list\)	Weather forecast$' "$events")" -gt "$focused" ] && break
  sleep 0.1
done
sleep 0.8
tree 4-restarted
shot "$wid" 4-restarted
[ "$(grep -c . "$work/requests.log")" = "$fetched" ] ||
  fail "the start fetched: $(tail -n +$((fetched + 1)) "$work/requests.log")"
cells_in in m/s "after a start"
now=$(named label | grep '^Now ' | head -1)
echo "$now" | grep -qE '^Now( \([^)]*\))? -?[0-9]+\.[0-9]°C, .* [0-9]+ m/s$' ||
  fail "after a start the weather now reads \"$now\""
ok "after a start, from the file: $(named 'table cell' | grep -m1 -E '^[0-9]+% .* in$'), \"$now\""

# A page layout's source has no rain, wind or weather now: neither columns nor line.
# Popup menu, Refresh, the second source (the template's own page layout).
key shift+F10
refresh_with Down Down Right Down Return
tree 5-layout
shot "$wid" 5-page-layout
headings=$(named "table column header" | tr '\n' ',')
case $headings in
*Rain* | *Wind*) fail "a page layout's days show the headings $headings" ;;
esac
named label | grep -q '^Now ' && fail "a page layout's forecast shows a weather now"
ok "a page layout's forecast: headings $headings, no weather now"

# wttr.in's days, made from their three-hourly entries, and its weather now: the same
# columns and line. Popup menu, Refresh, the third source: the submenu opens on the source
# in use, the second.
key shift+F10
refresh_with Down Down Right Down Return
tree 6-wttrin
shot "$wid" 6-wttrin
grep -q '^GET http://wttr.in/Moscow?format=j1' "$work/requests.log" ||
  fail "wttr.in was not asked: $(tail -3 "$work/requests.log")"
cells_in in m/s "from wttr.in"
now=$(named label | grep '^Now ' | head -1)
echo "$now" | grep -qE '^Now -?[0-9]+\.[0-9]°C, feels -?[0-9]+\.[0-9]°C, .* [0-9]+ m/s$' ||
  fail "wttr.in's weather now reads \"$now\""
ok "wttr.in: $(named 'table cell' | grep -m1 -E '^[0-9]+% .* in$'), \"$now\""

close_tarsel
echo PASS
