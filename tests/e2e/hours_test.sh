#!/usr/bin/env bash
# A day's hours in the real binary, in Xvfb under openbox, read through the accessibility
# interface as a screen reader reads them (a11y_probe.py on the real AT-SPI bus): a town typed
# as source 0 is refreshed with F5 through the page server, which answers the place search and
# the forecast with its hours; Enter on the first day opens its hours, whose list is heard
# line by line; Escape closes them and the forecast has the keyboard again. Then wttr.in's
# three-hourly entries for tomorrow, after a refresh from the third source.
# Usage: hours_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE (wmready is taken from beside XCLOSE)
source "$(dirname "${BASH_SOURCE[0]}")/session.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

"$bin/tarsel-ini" "$ini" set "url[0]=Berlin" "url[2]=http://wttr.in/Moscow?format=j1" source=0 \
  viewCommand=504 >/dev/null || fail "tarsel-ini set failed"
start_tarsel
xdotool mousemove 1020 765
await_event '^focus	(tree|list)	Weather forecast$' 50 || fail "the forecast view did not take the focus: $(last_focus)"
xdotool key F5
await_event '^name	status bar	Done\.' 200 || fail "the refresh did not end Done.: $(grep status "$events" | tail -3)"
grep -q "^GET /v1/forecast?latitude=52.5244&longitude=13.4105&.*hourly=" "$work/requests.log" ||
  fail "the forecast asked for no hours: $(grep '^GET /v1/forecast' "$work/requests.log")"
ok "Berlin refreshed through the page server, hours asked for"
sleep 0.5

# Enter on the first day, which has the focus.
xdotool key Home Return
did=$(find_window '^Day details: ' 100) || fail "Enter on a day opened no hours; focus went: $(last_focus)"
title=$(xdotool getwindowname "$did")
sleep 0.8
$probe tree > "$work/tree" 2>/dev/null || fail "no accessible tree"
cp "$work/tree" "$shots/day-details-tree.txt"
# The list, named by its label, with one item an hour: the time first, then its parts. Today's
# hours that are past have dropped off: the first is the hour that holds now (or the one
# before it, when the clock struck while the test ran).
grep -qP '^\d+\tlist\tHours\t' "$work/tree" || fail "no list named Hours: $(grep -P '\tlist\t' "$work/tree")"
items=$(grep -cP '^\d+\tlist item\t' "$work/tree")
lines=$(grep -cP '^\d+\tlist item\t\d\d:\d\d -?\d+\.\d\x{b0}C, \d+%, \d+\.\d mm, [NESW]{1,2} \d+ km/h, [A-Z]' "$work/tree")
[ "$lines" -ge 1 ] && [ "$lines" -eq "$items" ] ||
  fail "$lines of $items hours heard as they should be: $(grep 'list item' "$work/tree" | head -3)"
first=$(awk -F'\t' '$2 == "list item" { print $3; exit }' "$work/tree")
hour=$(date +%H)
before=$(date -d '1 hour ago' +%H)
case $first in "$hour:00 "* | "$before:00 "*) ;; *) fail "the first hour is not now's: $first (now $(date +%H:%M))" ;; esac
grep -qP '^\d+\tlabel\tSunrise:' "$work/tree" || fail "no sunrise label"
grep -qP '^\d+\tlabel\t\d\d:\d\d\t' "$work/tree" || fail "no sunrise or sunset time: $(grep label "$work/tree")"
grep -qP '^\d+\tchart\tTemperature and chance of rain\t' "$work/tree" ||
  fail "the graph is not a chart named by its label: $(grep -P 'chart|Temperature' "$work/tree")"
await_event "^focus	list item	${first%% *} " 30 || fail "the focus did not start on the first hour: $(last_focus)"
ok "\"$title\": $lines hours heard, the focus on \"$first\""
shot "$did" day-details
shot root day-details-over-window

xdotool key Escape
for _ in $(seq 50); do shown '^Day details: ' || break; sleep 0.1; done
shown '^Day details: ' && fail "Escape did not close the hours"
await_event '^focus	(tree|list|list item|table cell)	' 30 || fail "no focus after the hours closed"
ok "Escape closed the hours; the focus is back on $(last_focus)"

# wttr.in's hours, every three hours: the third source from the popup menu's Refresh, then
# Enter on tomorrow, whose eight entries are all ahead whatever the time of day.
done_before=$(grep -c '^name	status bar	Done\.' "$events")
xdotool key --delay 150 shift+F10 Down Down Right Down Down Return
for _ in $(seq 200); do
  [ "$(grep -c '^name	status bar	Done\.' "$events")" -gt "$done_before" ] && break
  sleep 0.1
done
[ "$(grep -c '^name	status bar	Done\.' "$events")" -gt "$done_before" ] ||
  fail "the wttr.in refresh did not end Done.: $(grep status "$events" | tail -3)"
grep -q '^GET http://wttr.in/Moscow?format=j1' "$work/requests.log" ||
  fail "wttr.in was not asked: $(tail -3 "$work/requests.log")"
sleep 0.5
xdotool key Home Down Return
did=$(find_window '^Day details: ' 100) || fail "Enter on tomorrow opened no hours; focus went: $(last_focus)"
sleep 0.8
$probe tree > "$work/tree" 2>/dev/null || fail "no accessible tree"
cp "$work/tree" "$shots/day-details-wttrin-tree.txt"
items=$(grep -cP '^\d+\tlist item\t' "$work/tree")
lines=$(grep -cP '^\d+\tlist item\t(00|03|06|09|12|15|18|21):00 -?\d+\.\d\x{b0}C, \d+%, \d+\.\d mm, [NESW]{1,2} \d+ km/h, [A-Z]' "$work/tree")
[ "$items" -eq 8 ] && [ "$lines" -eq 8 ] ||
  fail "wttr.in's tomorrow: $lines of $items hours as they should be, not 8: $(grep 'list item' "$work/tree" | head -3)"
shot "$did" day-details-wttrin
ok "wttr.in: \"$(xdotool getwindowname "$did")\", 8 three-hourly entries, \"$(awk -F'\t' '$2 == "list item" { print $3; exit }' "$work/tree")\""
xdotool key Escape
for _ in $(seq 50); do shown '^Day details: ' || break; sleep 0.1; done

close_tarsel
echo PASS
