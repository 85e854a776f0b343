#!/usr/bin/env bash
# Black-box test of the ways a session ends without the window's close button: SIGTERM (a
# logout, a service manager), SIGHUP (a terminal that closes) and SIGINT (Ctrl+C) close the
# program as its close does, with everything saved and exit code 0, also while Settings is
# open; a session manager's request to save (XSMP, from the tests' own session manager) saves
# while the program goes on, and a logout's save followed by SIGTERM or by the session
# manager's Die ends it with 0; an X server that goes away ends it with 1, the settings saved
# all the same.
# Usage: session_end_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE XSMP
source "$(dirname "$0")/session.sh" "$@"
xsmp=$(realpath "$4")
xvfb=${pids[0]}
# A shell script's background job starts with SIGINT ignored, and a program keeps a signal it
# was started ignoring ignored; a desktop or a terminal starts it with the default action.
launch="env --default-signal=INT"

fresh_settings() {
  rm -f "$ini"
  "$bin/tarsel-ini" "$ini" set proxyHost=127.0.0.1 "proxyPort=$port" windowX=40 windowY=200 \
    >/dev/null || fail "tarsel-ini set failed"
}

# Refreshes from source 1 and switches to the name view, both through the popup menu, so that
# the days, the status and the view are what the window holds and the file does not.
work_the_window() {
  local before
  before=$(requests)
  refresh_from 1
  for _ in $(seq 200); do [ "$(requests)" -gt "$before" ] && break; sleep 0.05; done
  [ "$(requests)" -gt "$before" ] || fail "$1: the refresh reached no server"
  sleep 1
  popup
  xdotool key Down Right
  sleep 0.3
  # The view submenu opens on its first item, the icon view; the name view is below it.
  xdotool key Down Return
  sleep 0.5
}

# After $1 happened the program ends within 5 s, with exit code $2.
ends_with() {
  local rc
  for _ in $(seq 500); do kill -0 "$tarsel" 2>/dev/null || break; sleep 0.01; done
  kill -0 "$tarsel" 2>/dev/null && fail "$1: the program did not end within 5 s"
  wait "$tarsel"
  rc=$?
  [ $rc -eq "$2" ] || fail "$1: exit code $rc, not $2"
}

check_saved() {
  local days
  days=$(field dayCount)
  [ "${days:-0}" -gt 0 ] || fail "$1: no days were saved"
  [ "$(field statusText)" = "Done." ] || fail "$1: the status saved is '$(field statusText)'"
  [ "$(field source)" = 1 ] || fail "$1: source $(field source) saved, not 1"
  [ "$(field viewCommand)" = 503 ] || fail "$1: view $(field viewCommand) saved, not the name view (503)"
}

for sig in TERM HUP INT; do
  fresh_settings
  start_tarsel
  work_the_window "SIG$sig"
  [ "$(field dayCount)" = 0 ] || fail "SIG$sig: the file held days before the signal"
  shot "$wid" "sig$sig-before"
  kill -s "$sig" "$tarsel"
  ends_with "SIG$sig" 0
  check_saved "SIG$sig"
  ok "SIG$sig: exit 0, $(field dayCount) days, the name view and the status saved"
done

# With Settings open, the notebook is closed first as its close button closes it (nothing
# of it taken), then the main window.
fresh_settings
start_tarsel
work_the_window "SIGTERM during Settings"
popup
xdotool key Return
cwid=$(find_window '^Tarsel Configuration$') || fail "the settings notebook did not open"
kill -s TERM "$tarsel"
ends_with "SIGTERM during Settings" 0
check_saved "SIGTERM during Settings"
ok "SIGTERM with Settings open: the notebook and the window closed, exit 0, all saved"

# The session manager. Commands go in through a pipe that this shell holds open; its answers
# come out one a line into sm.log.
mkfifo "$work/sm.in"
exec 5<>"$work/sm.in"
"$xsmp" "$work/sm.address" <&5 >"$work/sm.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/sm.address" ] && break; sleep 0.05; done
[ -s "$work/sm.address" ] || fail "the session manager did not start: $(cat "$work/sm.log")"
answers() { grep -c "^done " "$work/sm.log"; }
# Waits up to 10 s for one more answer than $1; fails with $2 when none comes.
await_answer() {
  for _ in $(seq 200); do [ "$(answers)" -gt "$1" ] && return 0; sleep 0.05; done
  fail "$2"
}
# Sends command $1 and waits for the client's answer, which must report success.
ask_session() {
  local before
  before=$(answers)
  echo "$1" >&5
  await_answer "$before" "\"$1\": the program did not answer the session manager"
  [ "$(grep "^done " "$work/sm.log" | tail -1)" = "done 1" ] ||
    fail "\"$1\": the program reported its save failed"
}
launch="env --default-signal=INT SESSION_MANAGER=$(cat "$work/sm.address")"
# Starts the program in the session; a client new to it makes the first save the protocol asks
# for before anything else.
start_in_session() {
  local before
  before=$(answers)
  start_tarsel
  await_answer "$before" "the program did not join the session: $(cat "$work/sm.log")"
}
# A save while the session goes on, of each type the protocol has: the file then holds what the
# window holds, and the program goes on with its window up.
for kind in local global both; do
  fresh_settings
  start_in_session
  work_the_window "a $kind save"
  [ "$(field dayCount)" = 0 ] || fail "a $kind save: the file held days before the save"
  ask_session "save $kind"
  check_saved "a $kind save"
  kill -0 "$tarsel" 2>/dev/null || fail "a $kind save: the program ended"
  shown '^Tarsel v1.0$' || fail "a $kind save: the main window went away"
  ok "a $kind save while running: $(field dayCount) days, the name view and the status saved; still running"
  close_tarsel
done

# The start of a logout ($1 names the case): the program, started in the session, has days and
# a view the file does not hold, and the session manager's save with shutdown saves them.
logout_save() {
  fresh_settings
  start_in_session
  work_the_window "$1"
  ask_session "shutdown both"
  check_saved "$1: the logout's save"
}

# A logout: the save with shutdown, then the session's SIGTERM.
logout_save "a logout"
kill -0 "$tarsel" 2>/dev/null || fail "the program ended on the logout's save, before its SIGTERM"
kill -s TERM "$tarsel"
ends_with "SIGTERM after the logout's save" 0
check_saved "the logout"
ok "a logout: the save with shutdown kept everything, then SIGTERM ended the program with 0"

# A logout that the session manager ends itself: the save with shutdown, then Die, on which
# the program closes as its close button closes it.
logout_save "a logout ended with Die"
left=$(grep -c "^closed$" "$work/sm.log")
echo die >&5
ends_with "Die after the logout's save" 0
check_saved "a logout ended with Die"
[ "$(grep -c "^closed$" "$work/sm.log")" -gt "$left" ] ||
  fail "Die: the program did not leave the session"
ok "a logout ended with Die: the program closed with 0, everything saved, and left the session"
launch="env --default-signal=INT"

# The X server goes away under the program.
fresh_settings
start_tarsel
work_the_window "a lost display"
kill -s KILL "$xvfb"
ends_with "a lost display" 1
check_saved "a lost display"
ok "a lost display: exit 1, $(field dayCount) days, the view and the status saved"
echo "session end: 1 passed, 0 failed"
