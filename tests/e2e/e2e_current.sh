#!/usr/bin/env bash
# Black-box test: the real binary, in Xvfb, keeps its forecast current. The options page's
# "Refresh every N minutes" is set to 1 with the mouse and the keyboard, a minute made two
# seconds long by the program's test seam; the program then refreshes by itself, once at
# once (it has never fetched a forecast) and again an interval later, with nobody touching
# it. Then the page server goes away: the refresh that fails keeps the days, on screen and in
# the settings file, and the next start shows them with their age. The short minute is a test
# seam, so this runs the tests' build of the program, TARSEL_SEAMS (build/tests/tarsel-seams).
# Usage: e2e_current.sh BIN_DIR SCREENSHOT_DIR XCLOSE TARSEL_SEAMS
program_build=$4
source "$(dirname "$0")/session.sh" "$@"

openmeteo='http://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=13.41&daily=weather_code,temperature_2m_max,temperature_2m_min&timezone=auto&forecast_days=10'
"$bin/tarsel-ini" "$ini" set "url[1]=$openmeteo" source=1 viewCommand=502 >/dev/null ||
  fail "tarsel-ini set failed"
export TARSEL_TEST_MINUTE_MS=2000

start_tarsel
shot "$wid" 1-first-start
[ "$(requests)" = 0 ] || fail "a refresh went out with no interval set"

# Settings, page 2 of its tab; the positions are the dialog's own (489 x 364 pixels for its
# 220 x 160 dialog units in this font), scaled to the size it has here.
open_settings
x=$CX y=$CY w=$CW h=$CH
xdotool mousemove $((x + w - 29)) $((y + h - 58)) click 1
sleep 0.5
shot "$cwid" 2-options-page
# The spin button's field: select what it holds, type 1, then OK.
xdotool mousemove $((x + w * 125 / 489)) $((y + h * 185 / 364)) click 1
sleep 0.2
xdotool key ctrl+a
xdotool type 1
sleep 0.2
shot "$cwid" 3-one-minute
set_at=$(date +%s%N)
settings_ok

# Nobody touches the program now. A forecast never fetched is due at once; the next comes a
# (two-second) minute after that one ended.
for _ in $(seq 100); do [ "$(requests)" -ge 1 ] && break; sleep 0.05; done
[ "$(requests)" -ge 1 ] || fail "no refresh by itself after the interval was set"
first_at=$(date +%s%N)
for _ in $(seq 120); do [ "$(requests)" -ge 2 ] && break; sleep 0.05; done
[ "$(requests)" -ge 2 ] || fail "no second refresh by itself"
second_at=$(date +%s%N)
gap=$(( (second_at - first_at) / 1000000 ))
[ "$gap" -ge 1500 ] || fail "the second refresh came $gap ms after the first, not an interval"
grep -c "GET http://api.open-meteo.com/" "$work/requests.log" | grep -qx '[2-9]' ||
  fail "the refreshes did not fetch the current source"
sleep 0.5
shot "$wid" 4-refreshed-by-itself
ok "refreshed by itself $(( (first_at - set_at) / 1000000 )) ms after OK, again $gap ms later"

# The server goes away; the next refresh by itself fails and keeps the days.
kill "${pids[1]}" 2>/dev/null
wait "${pids[1]}" 2>/dev/null
sleep 3
shot "$wid" 5-after-a-failed-refresh
close_tarsel
[ "$(field refreshInterval)" = 1 ] || fail "refreshInterval is '$(field refreshInterval)', not 1"
[ "$(field statusText)" = "Error." ] || fail "the last refresh ended '$(field statusText)', not Error."
[ "$(field dayCount)" = 10 ] || fail "the failed refresh left $(field dayCount) days, not the last good 10"
[ "$(field firstDay)" = "$(date +%Y-%m-%d)" ] || fail "firstDay is '$(field firstDay)', not today"
last=$(field lastRefresh)
[ -n "$last" ] && [ "$last" != 0 ] || fail "no time of the last good refresh was stored"
ok "after the failure: 10 days kept, interval 1, first day today, last good refresh $last"

# The next start shows them, with their age on the status line.
"$bin/tarsel-ini" "$ini" set refreshInterval=0 >/dev/null || fail "tarsel-ini set failed"
start_tarsel
sleep 0.5
shot "$wid" 6-next-start-with-age
close_tarsel
echo "e2e current: 1 passed, 0 failed"
