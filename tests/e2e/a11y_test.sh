#!/usr/bin/env bash
# The program from the keyboard alone and through a screen reader's eyes: the real binary in
# Xvfb under openbox, with a session bus and the accessibility bus of at-spi2-core, read with
# pyatspi (a11y_probe.py) and driven with xdotool key presses while the pointer stays outside
# its window.
# Usage: a11y_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE (wmready is taken from beside XCLOSE)
source "$(dirname "${BASH_SOURCE[0]}")/session.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/atspi.sh"
open_settings() {
  key shift+F10
  key Return
  for _ in $(seq 50); do dialog_up && break; sleep 0.1; done
  dialog_up || fail "Settings did not open from the keyboard; focus went: $(grep "^focus" "$events" | tail -5 | cut -f2- | tr "\t\n" ":,")"
  sleep 0.5
}
settings_closed() {
  for _ in $(seq 30); do dialog_up || return 0; sleep 0.1; done
  return 1
}

start_tarsel
# The pointer stays in a corner away from the window for the whole test.
xdotool mousemove 1020 765
[ $((winx + winw)) -lt 1020 ] || [ $((winy + winh)) -lt 765 ] || fail "the window covers the corner"
sleep 1

# The main window has the keyboard at once: its view has the focus.
await_event '^focus	(tree|list)	Weather forecast$' 50 ||
  fail "the forecast view, named by its title, did not take the focus at start: $(last_focus)"
ok "the forecast view has the focus at start, heard as \"Weather forecast\""

# The status line is a status bar named by its text; F5 refreshes from the current source and
# each new status text is announced.
tree
grep -qP "^\\d+\tstatus bar\t" "$work/tree" || fail "no status bar in the tree: $(grep -P "^2\t" "$work/tree")"
key F5
await_event '^name	status bar	Done\.' 150 || fail "no announcement of the refresh's result: $(grep status "$events")"
[ "$(requests)" -ge 1 ] || fail "F5 sent no request"
[ "$(grep -c '^name	status bar' "$events")" -ge 2 ] ||
  fail "the status texts before the result were not announced: $(grep 'status bar' "$events")"
ok "F5 refreshed; the status bar announced $(grep -c '^name	status bar' "$events") texts, ending in Done."

# The icon view from the popup menu (Settings, Views, Icon); Shift+F10 opens it with the
# pointer outside the window. Arrowing to the third day names that day with its condition.
key shift+F10
shot root 1-popup-from-keyboard
key Down Right Return
sleep 0.8
key Right Right
sleep 0.5
tree
third=$(awk -F'\t' '$2 == "list item" { n++; if (n == 3) { print $3; exit } }' "$work/tree")
[ -n "$third" ] || fail "the icon view shows no third day"
await_event "^focus	list item	$(printf '%s' "$third" | sed 's/[][\.*^$?+(){}|]/\\&/g')\$" 30 ||
  fail "arrowing named '$(last_focus)', not the third day '$third'"
case $third in
*", "*) ;;
*) fail "the third day's name carries no condition: $third" ;;
esac
ok "the focus on the third day is heard as: $third"
shot root 2-focused-record

# Keyboard only, Settings page 2: °F, then Return presses OK.
open_settings
shot root 3-settings-opened
[ "$(last_focus)" = "page tab list	Settings" ] || fail "Settings opened with the focus on $(last_focus)"
key alt+Next
sleep 0.3
grep -q '^focus' "$events" || fail "no focus event"
tab_to "combo box" "Output:"
key Down
key Return
settings_closed || fail "Return in the units box did not close Settings"
sleep 0.5
tree
grep -qP '^\d+\tlist item\t.*°F' "$work/tree" || fail "the view does not show °F after OK"
ok "°F chosen on page 2 with the keyboard; the view shows °F"

# The accessible tree of both pages: every focusable control has a name, and it is not its
# value; the source buttons are radio buttons; the port spin button tells its value.
open_settings
tree
cp "$work/tree" "$shots/settings-tree.txt"
awk -F'\t' '$5 ~ /focusable/ && $2 ~ /^(text|password text|spin button|combo box|check box|radio button|push button|page tab list)$/ {
    if ($3 == "") print "unnamed: " $0; else if ($3 == $4) print "named by its value: " $0 }' \
  "$work/tree" > "$work/bad"
[ -s "$work/bad" ] && fail "$(cat "$work/bad")"
[ "$(grep -cP '^\d+\tradio button\t' "$work/tree")" -eq 3 ] || fail "the three sources are not radio buttons"
grep -qP "^\d+\tspin button\tPort:\t$port \[0\.\.65535\]" "$work/tree" ||
  fail "the port spin button does not tell $port: $(grep 'spin button' "$work/tree")"
grep -qP '^\d+\tcombo box\tOutput:\t' "$work/tree" || fail "the units box is not named by its label"
grep -qP '^\d+\ttext\tLog\t' "$work/tree" || fail "the log is not named by its tab"
grep -qP '^\d+\tpush button\tNext page\t' "$work/tree" || fail "the page arrows are unnamed"
ok "every control of both pages is named; radio buttons; the port is $port"
shot root 4-settings-focused-tab
key Escape
settings_closed || fail "Escape on the tab row did not cancel"

# Escape from each kind of control cancels, with its change thrown away.
escape_from() { # role name keys-that-change-it
  local role=$1 name=$2
  shift 2
  open_settings
  case $name in "Output:" | "Show cloud conditions icon" | "Hint:") key alt+Next ;; esac
  tab_to "$role" "$name"
  [ $# -gt 0 ] && key "$@"
  key Escape
  settings_closed || fail "Escape in the $role \"$name\" did not cancel"
  ok "Escape in the $role \"$name\" cancels"
}
escape_from "text" "Hostname:" End x y z
escape_from "radio button" "usatoday.com" Down
escape_from "spin button" "Port:" Up
escape_from "combo box" "Output:" Up
escape_from "check box" "Show cloud conditions icon" space
escape_from "text" "Hint:" h i

# Return in a URL field saves the edit.
open_settings
tab_to "text" "usatoday.com"
key End question x equal 1
shot root 5-url-edited
key Return
settings_closed || fail "Return in a URL field did not close Settings"
ok "Return in a URL field pressed OK"

# The focus is back in the main window: the popup opens again from the keyboard.
key shift+F10
for _ in $(seq 20); do xdotool search --onlyvisible --class 'tarsel' >/dev/null 2>&1 && break; sleep 0.1; done
key Escape

close_tarsel
[ "$(field celsius)" = 0 ] || fail "the file does not say Fahrenheit (celsius $(field celsius))"
[ "$(field 'url[0]')" = "http://www.usatoday.com/weather/basemaps/europe/nw260630.htm?x=1" ] ||
  fail "the URL edit was not saved: $(field 'url[0]')"
[ "$(field proxyHost)" = 127.0.0.1 ] || fail "an Escape kept the host name edit: $(field proxyHost)"
[ "$(field source)" = 0 ] || fail "an Escape kept the source"
[ "$(field proxyPort)" = "$port" ] || fail "an Escape kept the port: $(field proxyPort)"
[ "$(field showIcon)" = 0 ] || fail "an Escape kept the icon check box"
ok "the file says Fahrenheit and has the URL edit, and nothing an Escape threw away"
echo PASS
