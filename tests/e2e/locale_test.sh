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
  local locale=$1 town=$2 encoded=$3 stored=$4 before
  launch="env -u CODEPAGE -u LC_ALL -u LC_CTYPE LANG=$locale"
  start_tarsel
  open_settings
  type_source0 "http://wttr.in/$town?format=j1"
  shot "$cwid" "$locale-typed"
  settings_ok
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
