# The accessibility side of a black-box test, sourced after session.sh: a session bus of the
# test's own with at-spi2-core's accessibility bus on it, so that Qt speaks AT-SPI; openbox;
# and a watcher (a11y_probe.py) that logs focus events and name changes into $events from
# here on. Then the helpers that read what a screen reader would.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
probe="/usr/bin/python3 $here/a11y_probe.py"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is not installed"

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
start_wm openbox

events=$work/events
: > "$events"
$probe watch "$events" 2>"$work/watch.err" &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$events" && break; sleep 0.1; done
grep -q ready "$events" || fail "the accessibility watcher did not start: $(cat "$work/watch.err")"

# Waits up to $2 tenths of a second (5 s by default) for a line of the event log matching $1.
await_event() {
  for _ in $(seq "${2:-50}"); do grep -qE "$1" "$events" && return 0; sleep 0.1; done
  return 1
}
# The accessible tree, one object a line, into $work/tree.
tree() { $probe tree > "$work/tree" 2>/dev/null; }
key() { xdotool key --delay 120 "$@"; sleep 0.3; }
dialog_up() { xdotool search --onlyvisible --name '^Tarsel Configuration$' >/dev/null 2>&1; }
# The last focus event's role and name, as "role<TAB>name".
last_focus() { grep '^focus' "$events" | tail -1 | cut -f2-; }
# Presses Tab until the focus event names role $1 and name $2 (at most 30 presses).
tab_to() {
  for _ in $(seq 30); do
    [ "$(last_focus)" = "$1	$2" ] && return 0
    xdotool key Tab
    sleep 0.25
  done
  fail "Tab never reached the $1 \"$2\"; focus went: $(grep "^focus" "$events" | tail -12 | cut -f2- | tr "\t\n" ":,")"
}
