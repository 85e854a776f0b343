#!/usr/bin/env bash
# Black-box test: the real binary's icon in a desktop panel. It runs inside a session bus of
# its own (dbus-run-session), with a panel of the test's own (panel.py: a
# StatusNotifierWatcher, its host and a notification service that records what it is sent),
# and then with Debian's trayer, an XEmbed tray. Without any host, the panel's options are not
# offered and the close ends the program, as it always has.
# Usage: panel_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE ICONPIXELS ICON_DIR
source "$(dirname "$0")/session.sh" "$@"
iconpixels=$4
icons=$5
panel="/usr/bin/python3 $(dirname "$0")/panel.py"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus: run this under dbus-run-session"
/usr/bin/python3 -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null ||
  fail "python3-gi is not installed"
command -v trayer >/dev/null || fail "trayer is not installed"

# A place on the options page (page 2 of the Settings tab) in its own dialog units, as the
# pixels of the screen: the page lies 5.5 units in and 30.6 up from the dialog's lower left
# corner, in a dialog of 220 x 160 units.
page_x() { echo $((CX + (55 + $1 * 10) * CW / 2200)); }
page_y() { echo $((CY + CH - (306 + $1 * 10) * CH / 1600)); }
options_page() {
  open_settings
  xdotool mousemove $((CX + CW - 29)) $((CY + CH - 58)) click 1
  sleep 0.6
}
# Ticks "Show in the panel" and "Close to the panel", at their boxes' places.
tick_panel_options() {
  xdotool mousemove "$(page_x 18)" "$(page_y 87)" click 1
  sleep 0.2
  xdotool mousemove "$(page_x 104)" "$(page_y 87)" click 1
  sleep 0.2
}
visible() { xdotool search --onlyvisible --name '^Tarsel v1.0$' >/dev/null 2>&1; }
wait_visible() {
  for _ in $(seq 100); do visible && return 0; sleep 0.05; done
  return 1
}
wait_hidden() {
  for _ in $(seq 100); do visible || return 0; sleep 0.05; done
  return 1
}
alive() { kill -0 "$tarsel" 2>/dev/null; }
start_host() {
  rm -f "$work/panel/ready"
  mkdir -p "$work/panel"
  $panel host "$work/panel" 2>"$work/panel.err" &
  host=$!
  pids+=($host)
  for _ in $(seq 100); do [ -e "$work/panel/ready" ] && return 0; sleep 0.05; done
  fail "the test's panel did not start: $(cat "$work/panel.err")"
}
stop_host() {
  kill "$host"
  wait "$host" 2>/dev/null
}
# The window is hidden, the program still runs, and the file was saved as it was hidden.
expect_hidden_and_saved() {
  wait_hidden || fail "$1 did not hide the window"
  alive || fail "the program ended at $1"
  [ "$(field dayCount)" = 10 ] || fail "$1 did not save the settings (dayCount $(field dayCount))"
}

# ---- no host at all: nothing changes -----------------------------------------------------
start_tarsel
options_page
shot "$cwid" 1-options-without-a-panel
tick_panel_options
settings_ok
close_tarsel
ok "without a panel host the options are not offered, and the close ends the program"

# ---- a StatusNotifierItem host -------------------------------------------------------------
start_host
start_tarsel
refresh_from 0
for _ in $(seq 100); do [ "$(requests)" -ge 1 ] && break; sleep 0.05; done
sleep 1
options_page
shot "$cwid" 2-options-with-a-panel
tick_panel_options
shot "$cwid" 3-options-ticked
settings_ok
$panel wait-item >/dev/null || fail "the icon did not register with the panel"
ok "the icon registered: $($panel wait-item)"

# The tooltip: the source as the Refresh submenu names it, today's weather, and the age.
# What the first day of the page is comes from the program's own parser.
curl -s -x "127.0.0.1:$port" "$(field 'url[0]')" -o "$work/page.html" || fail "no page from pagesrv"
"$bin/tarsel-parse" 0 "$work/page.html" >"$work/parsed" || fail "tarsel-parse failed"
IFS=$'\t' read -r _ _ condition class high low < <(sed -n 2p "$work/parsed")
tip=$($panel tooltip)
echo "$tip" >"$shots/tooltip.txt"
[ "$(echo "$tip" | sed -n 1p)" = USAToday ] || fail "the tooltip does not start with the source: $tip"
printf -v hi '%.1f' "$high"
printf -v lo '%.1f' "$low"
echo "$tip" | grep -qxF "Today: $condition, $hi°C / $lo°C" ||
  fail "the tooltip does not give today as '$condition, $hi°C / $lo°C': $tip"
echo "$tip" | grep -q '^Forecast of ' || fail "the tooltip does not give the forecast's age: $tip"
ok "the tooltip: $(echo "$tip" | tr '\n' '|')"
expected=$("$iconpixels" "$icons/$((200 + class)).svg" 32)
[ "$($panel pixmap 32)" = "$expected" ] ||
  fail "the icon is not today's condition icon $((200 + class)) ($condition)"
ok "the icon is today's condition icon $((200 + class))"

# The window's menu with Quit after it; its Refresh refreshes.
$panel labels >"$work/labels"
grep -qx 'Quit' "$work/labels" || fail "no Quit in the icon's menu: $(cat "$work/labels")"
before=$(requests)
$panel click Refresh USAToday || fail "the menu's Refresh could not be picked"
for _ in $(seq 100); do [ "$(requests)" -gt "$before" ] && break; sleep 0.05; done
[ "$(requests)" -gt "$before" ] || fail "the menu's Refresh did not refresh"
ok "the icon's menu holds the window's and Quit, and its Refresh refreshes"

# Close to the panel: the close button hides the window and saves; Activate brings it back.
"$xclose" "$wid"
expect_hidden_and_saved "the close button"
ok "close to the panel hides the window and saves"
$panel activate
wait_visible || fail "Activate did not show the hidden window"
sleep 0.5
xdotool windowactivate --sync "$wid" 2>/dev/null
sleep 0.3
$panel activate
wait_hidden || fail "Activate did not hide the window shown in front"
$panel activate
wait_visible || fail "Activate did not show the window again"
ok "Activate shows the window, and hides it when it is in front"

# A second start shows a hidden window and ends.
"$xclose" "$wid"
wait_hidden || fail "the close did not hide the window"
(cd / && "$app/tarsel") || fail "the second start failed"
wait_visible || fail "the second start did not show the hidden window"
ok "a second start shows the hidden window"

# The panel goes away: the hidden window comes back. The panel comes back: the icon with it.
"$xclose" "$wid"
wait_hidden || fail "the close did not hide the window"
stop_host
wait_visible || fail "the window did not come back when the panel went away"
start_host
$panel wait-item >/dev/null || fail "the icon did not register with the panel that came back"
ok "a panel that goes brings the window back; one that comes gets the icon again"

# A signal ends the program as it always has, also from the panel.
"$xclose" "$wid"
wait_hidden || fail "the close did not hide the window"
kill -TERM "$tarsel"
for _ in $(seq 200); do alive || break; sleep 0.05; done
alive && fail "SIGTERM did not end the program hidden in the panel"
wait "$tarsel" || fail "the program ended with $? after SIGTERM"
ok "SIGTERM ends the program hidden in the panel"

# The options are saved: the next start shows the icon without a tick. Quit in the menu
# ends it.
[ "$(field showInPanel)" = 1 ] && [ "$(field closeToPanel)" = 1 ] ||
  fail "the panel's options were not saved: $("$bin/tarsel-ini" "$ini" | grep -i panel)"
start_tarsel
$panel wait-item >/dev/null || fail "the icon did not register at a start with the saved options"
ok "the panel's options are saved: the next start shows the icon"
$panel click Quit || fail "Quit could not be picked"
for _ in $(seq 200); do alive || break; sleep 0.05; done
alive && fail "Quit did not end the program"
wait "$tarsel" || fail "the program ended with $? after Quit"
ok "Quit ends the program"

# The rain notice: a forecast with hours (Open-Meteo's, for a position), rain looked for 12
# hours ahead at a chance of at least 1 %. One notice, and none at the next refresh, which
# finds the same spell.
"$bin/tarsel-ini" "$ini" set "url[1]=52.52, 13.41" source=1 >/dev/null || fail "tarsel-ini set failed"
start_tarsel
options_page
xdotool mousemove "$(page_x 158)" "$(page_y 79)" click 1
sleep 0.2
xdotool key ctrl+a
xdotool type 12
xdotool mousemove "$(page_x 115)" "$(page_y 69)" click 1
sleep 0.2
xdotool key ctrl+a
xdotool type 1
sleep 0.2
shot "$cwid" 7-rain-notice-set
settings_ok
rm -f "$work/panel/notices"
for run in 1 2; do
  before=$(grep -c "^GET https\?://api.open-meteo.com\|^CONNECT api.open-meteo.com" "$work/requests.log")
  refresh_from 1
  for _ in $(seq 200); do
    [ "$(grep -c "^GET https\?://api.open-meteo.com\|^CONNECT api.open-meteo.com" "$work/requests.log")" -gt "$before" ] && break
    sleep 0.05
  done
  [ "$(grep -c "^GET https\?://api.open-meteo.com\|^CONNECT api.open-meteo.com" "$work/requests.log")" -gt "$before" ] ||
    fail "refresh $run did not reach the forecast service"
  sleep 2
  [ "$(wc -l < "$work/panel/notices" 2>/dev/null || echo 0)" = 1 ] ||
    fail "after refresh $run the notices are: $(cat "$work/panel/notices" 2>/dev/null)"
done
grep -q '"summary": "Tarsel: rain", "body": "Rain likely from [0-2][0-9]:00 ([0-9]*%)"' "$work/panel/notices" ||
  fail "the notice is not the rain notice: $(cat "$work/panel/notices")"
ok "the rain notice: $(cat "$work/panel/notices"), once over two refreshes"
# The tooltip of a service's forecast: the weather now as the window's line says it, and
# today's chance of rain.
tip=$($panel tooltip)
echo "$tip" >"$shots/tooltip-service.txt"
echo "$tip" | grep -qE '^Now -?[0-9]+\.[0-9]°C, feels -?[0-9]+\.[0-9]°C, .* [0-9]+ km/h$' ||
  fail "the tooltip does not give the weather now: $tip"
echo "$tip" | grep -qE '^Rain: [0-9]+%$' || fail "the tooltip does not give today's chance of rain: $tip"
ok "the tooltip of a service's forecast: $(echo "$tip" | tr '\n' '|')"
kill -TERM "$tarsel"
for _ in $(seq 200); do alive || break; sleep 0.05; done
wait "$tarsel" || fail "the program ended with $? after SIGTERM"
stop_host

# ---- an XEmbed tray ------------------------------------------------------------------------
trayer --edge top --align right --widthtype request --height 32 --expand false \
  --transparent false --tint 0xdddddd >"$work/trayer.log" 2>&1 &
trayer=$!
pids+=($trayer)
tray=$(find_window '^panel$' 100) || fail "trayer did not start"
sleep 0.5
start_tarsel
# The panel's options are ticked still, as they were saved.
options_page
shot "$cwid" 4-options-with-a-tray
settings_ok
sleep 1
client_geometry "$tray"
tx=$X ty=$Y tw=$WIDTH th=$HEIGHT
[ "$tw" -ge 16 ] || fail "the tray holds no icon (it is $tw pixels wide)"
"$xclose" "$wid"
wait_hidden || fail "the close did not hide the window to the XEmbed tray"
alive || fail "the program ended at the close with an XEmbed tray"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2))
sleep 2.5
shot root 5-tooltip-in-the-tray
xdotool click 1
wait_visible || fail "a click on the tray icon did not show the window"
shot root 6-shown-from-the-tray
ok "XEmbed tray: the icon docks, the close hides the window, a click shows it"
# The tray goes away: the hidden window comes back (the tray is looked at every 2 s).
"$xclose" "$wid"
wait_hidden || fail "the close did not hide the window"
kill "$trayer"
wait "$trayer" 2>/dev/null
wait_visible || fail "the window did not come back when the XEmbed tray went away"
ok "an XEmbed tray that goes brings the window back"
kill -TERM "$tarsel"
for _ in $(seq 200); do alive || break; sleep 0.05; done
alive && fail "SIGTERM did not end the program"
wait "$tarsel" || fail "the program ended with $? after SIGTERM"
echo "e2e panel: 1 passed, 0 failed"
