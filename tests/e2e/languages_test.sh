#!/usr/bin/env bash
# The program in the user's language: the real binary in Xvfb under openbox, with its
# catalogs in locale/ beside it as in a portable folder, started under a German, a Russian and
# a Ukrainian UTF-8 locale. Read through the accessibility bus (a11y_probe.py): the popup
# menu, both pages of the Settings tab, the status texts a refresh announces, and the log
# line of a failed place search; pictures of each are kept.
# Usage: languages_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE (wmready is taken from beside XCLOSE)
source "$(dirname "${BASH_SOURCE[0]}")/session.sh" "$@"
for locale in de_DE.UTF-8 ru_RU.UTF-8 uk_UA.UTF-8; do
  locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}" || fail "the locale $locale is not generated"
done
cp -r "$bin/locale" "$app/" || fail "no catalogs in $bin/locale"

source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"

# Waits up to 10 s for the accessible tree to hold a line matching the Perl pattern $1.
await_tree() {
  for _ in $(seq 40); do
    tree
    grep -qP "$1" "$work/tree" && return 0
    sleep 0.25
  done
  return 1
}

# Source 0 is its sample page sent one byte a millisecond, so that each status text stays
# long enough to be read; source 1 is a place no search finds.
"$bin/tarsel-ini" "$ini" set "url[0]=http://127.0.0.1:$port/drip?drip=1" 'url[1]=Xyzzy' >/dev/null ||
  fail "tarsel-ini set failed"

check_language() {
  local locale=$1 lang=${1%%_*} settings=$2 views=$3 refresh=$4 connecting=$5 title=$6 user=$7 \
        icon=$8 logtab=$9 noplace=${10}
  launch="env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u CODEPAGE LANG=$locale"
  : > "$events"
  "$bin/tarsel-ini" "$ini" set source=0 >/dev/null || fail "tarsel-ini set failed"
  start_tarsel
  xdotool mousemove 1020 765
  sleep 1

  # The popup menu from the keyboard, item by item as a screen reader hears it.
  key shift+F10
  await_event "^focus	menu item	$settings\$" ||
    fail "$lang: the popup menu did not open on \"$settings\": $(grep '^focus' "$events" | tail -3 | cut -f2,3 | tr '\t\n' ':,')"
  shot root "$lang-1-menu"
  key Down
  await_event "^focus	menu item	$views\$" || fail "$lang: no menu item \"$views\""
  key Down
  await_event "^focus	menu item	$refresh\$" || fail "$lang: no menu item \"$refresh\""
  key Escape
  ok "$lang: the popup menu reads $settings, $views, $refresh"

  # A refresh of the slow page: its status texts are announced in the language.
  key F5
  for _ in $(seq 100); do grep -q "^name	status bar	$connecting" "$events" && break; sleep 0.1; done
  grep -q "^name	status bar	$connecting" "$events" ||
    fail "$lang: the refresh did not announce \"$connecting\": $(grep 'status bar' "$events" | cut -f3 | tr '\n' ',')"
  shot root "$lang-2-refreshing"
  # Until the refresh ends: the last status text is no longer one in progress ("...").
  for _ in $(seq 150); do
    grep '^name	status bar	' "$events" | tail -1 | grep -qv '\.\.\.$' && break
    sleep 0.1
  done
  ok "$lang: the status line said \"$connecting\""

  # Source 1's place is not found: the log line says so in the language.
  refresh_from 1
  sleep 2

  # The settings notebook: its title, page 1, page 2 and the log tab.
  key shift+F10
  key Return
  cwid=$(find_window "^$title\$") || fail "$lang: no settings window titled \"$title\""
  sleep 0.8
  await_tree "^\\d+\\ttext\\t$user\\t" || fail "$lang: page 1 has no field named \"$user\""
  shot root "$lang-3-page1"
  key alt+Next
  sleep 0.5
  await_tree "^\\d+\\tcheck box\\t$icon\\t.*showing" || fail "$lang: page 2 has no check box \"$icon\" shown"
  shot root "$lang-4-page2"
  ok "$lang: \"$title\" shows \"$user\" on page 1 and \"$icon\" on page 2"
  key alt+Prior
  sleep 0.3
  xdotool key shift+Tab
  sleep 0.3
  # From OK and Cancel back to the tabs, then to the log tab.
  for _ in 1 2 3; do
    grep '^focus' "$events" | tail -1 | grep -q 'page tab list' && break
    xdotool key shift+Tab
    sleep 0.3
  done
  key Right
  await_tree "^\\d+\\ttext\\t$logtab\\t.*$noplace" ||
    fail "$lang: the log does not say \"$noplace\": $(grep -P "\\ttext\\t$logtab\\t" "$work/tree" | cut -f4)"
  shot root "$lang-5-log"
  ok "$lang: the log tab \"$logtab\" holds \"$noplace\""
  key Escape
  sleep 0.5
  grep -q "language=$lang&" "$work/requests.log" ||
    fail "$lang: the place search did not ask for $lang: $(grep -a 'search' "$work/requests.log" | tail -1)"
  ok "$lang: the place search asked for language=$lang"
  close_tarsel
}

check_language de_DE.UTF-8 Einstellungen Ansicht Aktualisieren "Wird geladen" \
  Tarsel-Einstellungen "Benutzer:" "Wettersymbol anzeigen" Protokoll 'Kein Ort namens "Xyzzy" gefunden'
check_language ru_RU.UTF-8 Настройки Вид Обновить "Загрузка" \
  "Настройки Tarsel" "Логин:" "Показывать значок погоды" Журнал 'Место "Xyzzy" не найдено'
check_language uk_UA.UTF-8 Налаштування Вигляд Оновити "Завантаження" \
  "Налаштування Tarsel" "Логін:" "Показувати значок погоди" Журнал 'Місце "Xyzzy" не знайдено'
echo PASS
