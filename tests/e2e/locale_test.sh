#!/usr/bin/env bash
# Black-box test of a user's own letters: under a Russian and a German UTF-8 desktop locale,
# with no CODEPAGE, a town's name is typed into source 0's field on the hosts page, taken
# with OK and refreshed through the proxy; the request line carries the name in UTF-8,
# percent-encoded, and the settings file holds it in the locale's code page.
# Usage: locale_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/session.sh" "$@"

for locale in ru_RU.UTF-8 de_DE.UTF-8; do
  locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}" || fail "the locale $locale is not generated"
done

try_town() {
  local locale=$1 town=$2 encoded=$3 stored=$4 cwid x y w h before
  launch="env -u CODEPAGE -u LC_ALL -u LC_CTYPE LANG=$locale"
  start_tarsel
  popup
  xdotool key Return
  cwid=$(find_window '^Tarsel Configuration$') || fail "$locale: the settings notebook did not open"
  sleep 0.5
  client_geometry "$cwid"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  # Source 0's URL field, the top one on the hosts page: select what it holds and type.
  xdotool mousemove $((x + w * 290 / 489)) $((y + h * 103 / 337)) click 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 40 "http://wttr.in/$town?format=j1"
  sleep 0.3
  shot "$cwid" "$locale-typed"
  # OK, at its place in the dialog: 65, 3 dialog units, 38 x 12, in a dialog of 220 x 148.
  xdotool mousemove $((x + (65 + 19) * w / 220)) $((y + h - (3 + 6) * h / 148)) click 1
  for _ in $(seq 100); do find_window '^Tarsel Configuration$' 1 >/dev/null || break; sleep 0.05; done
  before=$(requests)
  refresh_from 0
  for _ in $(seq 200); do [ "$(requests)" -gt "$before" ] && break; sleep 0.05; done
  [ "$(requests)" -gt "$before" ] || fail "$locale: the refresh reached no server"
  grep -q "^GET http://wttr.in/$encoded?format=j1 HTTP/1.0" "$work/requests.log" ||
    fail "$locale: the requests were: $(tr -d "\r" < "$work/requests.log" | grep -a "^GET ")"
  sleep 1
  close_tarsel
  [ "$(field 'url[0]')" = "http://wttr.in/$stored?format=j1" ] ||
    fail "$locale: url[0] is stored as '$(field 'url[0]')'"
  ok "$locale: '$town' typed, requested as $encoded, stored as $stored"
}

try_town ru_RU.UTF-8 "Москва" "%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0" '\x8c\xae\xe1\xaa\xa2\xa0'
try_town de_DE.UTF-8 "Zürich" "Z%C3%BCrich" 'Z\x81rich'
echo "locale: 1 passed, 0 failed"
