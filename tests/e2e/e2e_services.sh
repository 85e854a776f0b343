#!/usr/bin/env bash
# Black-box test: the real binary, in Xvfb, with two sources pointed at the live services'
# URLs (Open-Meteo and wttr.in, answered by the sample page server as their proxy). The
# Refresh submenu names them by their hosts; a refresh from each shows that service's days
# with their icons, and the settings file keeps them. Then a town is typed into source 0 on
# the hosts page and refreshed: the place search, then its forecast, each over https through
# the page server's tunnel.
# Usage: e2e_services.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/session.sh" "$@"

openmeteo='http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41&daily=weather_code,temperature_2m_max,temperature_2m_min&timezone=auto&forecast_days=10'
wttr='http://wttr.in/Moscow?format=j1'
"$bin/tarsel-ini" "$ini" set "url[0]=$openmeteo" "url[2]=$wttr" viewCommand=502 >/dev/null ||
  fail "tarsel-ini set failed"

# Refreshes from the source at position $1 (0 to 2) of the Refresh submenu, as picked with
# the keyboard, and waits for the request to reach the server.
refresh_from() {
  local before
  before=$(requests)
  popup
  xdotool key Down Down Right
  sleep 0.3
  for _ in $(seq "$1"); do xdotool key Down; done
  shot root "$2-menu"
  xdotool key Return
  for _ in $(seq 100); do [ "$(requests)" -gt "$before" ] && break; sleep 0.05; done
  [ "$(requests)" -gt "$before" ] || fail "no request reached the server"
  sleep 1
}

# The stored days: "count class class ..." from the settings file.
stored_days() {
  "$bin/tarsel-ini" "$ini" | awk '$1 == "dayCount" { n = $2 } $1 ~ /^day\[[0-9]\]\.conditionClass$/ { c = c " " $2 } END { print n c }'
}

# The run just made, named $1, must have stored $2 days, having asked host $3 for a URL that
# starts with $4: by default http://$3/; a path alone is a request inside a tunnel to $3.
check_run() {
  local name=$1 days=$2 host=$3 path=${4:-http://$3/}
  close_tarsel
  grep -q "GET $path" "$work/requests.log" || fail "$name: no request for $host"
  [ "$(field statusText)" = "Done." ] || fail "$name: the refresh ended with '$(field statusText)'"
  read -r count classes <<<"$(stored_days)"
  [ "$count" = "$days" ] || fail "$name: $count days stored, not $days"
  local distinct
  distinct=$(tr ' ' '\n' <<<"$classes" | sort -u | grep -c .)
  [ "$distinct" -ge 3 ] || fail "$name: only $distinct icon classes among '$classes'"
  ok "$name: $count days, icon classes $classes"
}

start_tarsel
refresh_from 0 1-openmeteo
shot "$wid" 2-openmeteo-icons
check_run Open-Meteo 10 api.open-meteo.com

start_tarsel
refresh_from 2 3-wttrin
shot "$wid" 4-wttrin-icons
check_run wttr.in 3 wttr.in
# A town typed into source 0's field on the hosts page: while it is typed, source 0's button
# (which showed Open-Meteo's host, cut to fit) takes the name; after OK the Refresh submenu
# names it too, and the refresh asks the place search first, then shows the forecast of what
# it found.
start_tarsel
open_settings
shot "$cwid" 5-hosts-page
type_source0 Berlin
shot "$cwid" 6-hosts-page-typed
settings_ok
# The submenu opens at source 2, the one last used; source 0 is one down from it.
refresh_from 1 7-place
shot "$wid" 8-place-icons
# Each went through a tunnel: the CONNECT, then the request inside it, by its path alone.
grep -A5 "^CONNECT geocoding-api.open-meteo.com:443 " "$work/requests.log" |
  grep -q "^GET /v1/search?name=Berlin&count=10" || fail "Berlin: no place search over https"
grep -A5 "^CONNECT api.open-meteo.com:443 " "$work/requests.log" |
  grep -q "^GET /v1/forecast?latitude=52.5244&longitude=13.4105&" ||
  fail "Berlin: no forecast over https for the place found"
grep -q "GET http://[a-z-]*.open-meteo.com/v1/search" "$work/requests.log" &&
  fail "Berlin: the place search went out in clear text"
check_run Berlin 10 api.open-meteo.com /v1/forecast?latitude=52.5244
[ "$(field 'url[0]')" = Berlin ] || fail "Berlin: url[0] is stored as '$(field 'url[0]')'"
echo "e2e services: 3 passed, 0 failed"
