# Part of e2e_test.sh: works the settings notebook with the mouse, as a user would.
# Positions are taken from the dialog's own geometry: the dialog is 220 x 148 dialog units,
# its OK button sits at (65, 3) with size 38 x 12; the page arrow and the units field are
# where the notebook draws them for this font, relative to the dialog's size.
click_at() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }

switch_to_fahrenheit() {
  local cwid=$1
  client_geometry "$cwid"
  local x=$X y=$Y w=$WIDTH h=$HEIGHT
  # Page 2 of the Settings tab, with the page arrow at the status line's right end.
  click_at $((x + w - 29)) $((y + h - 58))
  shot "$cwid" 4b-settings-page2
  # The units field: open it and take the entry below the current one.
  click_at $((x + w * 361 / 489)) $((y + h * 217 / 364))
  xdotool key Down Return
  sleep 0.3
  shot "$cwid" 4c-fahrenheit-chosen
  # OK.
  click_at $((x + (65 + 19) * w / 220)) $((y + h - (3 + 6) * h / 160))
}
