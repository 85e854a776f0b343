#!/usr/bin/env bash
# Black-box test of the colours: under the default theme and under the desktop's dark theme
# (GTK's Adwaita:dark, through Qt's GTK platform theme) the forecast's text, in each of the
# three views, and the status line's text read at 4.5:1 or better against their backgrounds,
# measured on pictures of the window.
# Usage: theme_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE CONTRAST
source "$(dirname "$0")/session.sh" "$1" "$2" "$3"
contrast=$4
least=4.5

# The main window's areas in dialog units (204 x 122, measured from the top), where only text
# is drawn: the icon view's title, the name view's names right of their icons, the detail
# view's rows below the headings, and the status line.
icon_area="204 122 20 3 160 8"
name_area="204 122 20 13 165 95"
detail_area="204 122 3 13 185 95"
status_area="204 122 2 113 200 7"

# Measures area $2 of picture $1; fails unless its text reads at $least:1. Sets $back.
measure() {
  local out
  out=$("$contrast" "$shots/$1.png" $2) || fail "$1: no text found in the area ($out)"
  back=$(echo "$out" | awk '{ print $2 }')
  awk -v r="$(echo "$out" | awk '{ print $6 }')" -v l=$least 'BEGIN { exit !(r >= l) }' ||
    fail "$1: $out, under $least:1"
  echo "  $1: $out"
}

pick_view() {
  popup
  xdotool key Down Right
  sleep 0.3
  # The view submenu opens on its first item, the icon view.
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.8
}

for theme in default dark; do
  case $theme in
    default) launch="env -u QT_QPA_PLATFORMTHEME -u GTK_THEME" ;;
    dark) launch="env QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark" ;;
  esac
  start_tarsel
  refresh_from 1
  for _ in $(seq 100); do [ "$(requests)" -gt 0 ] && break; sleep 0.05; done
  sleep 1.5
  n=0
  for view in icon name detail; do
    pick_view $n
    n=$((n + 1))
    shot "$wid" "$theme-$view"
    area=${view}_area
    measure "$theme-$view" "${!area}"
    eval "${theme}_back_$view=$back"
  done
  measure "$theme-detail" "$status_area"
  close_tarsel
  ok "$theme theme: every view and the status line at $least:1 or better"
done

# The dark theme really was dark: its forecast background is no longer the light one.
[ "$dark_back_detail" != "$default_back_detail" ] || fail "the dark theme was not applied"
lum=$(printf '%d' "0x${dark_back_detail:1:2}")
[ "$lum" -lt 128 ] || fail "the forecast under the dark theme is on $dark_back_detail"
ok "the forecast follows the theme: $default_back_detail, then $dark_back_detail"
echo "theme: 1 passed, 0 failed"
