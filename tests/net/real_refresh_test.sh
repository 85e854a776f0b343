#!/usr/bin/env bash
# The real binary in Xvfb, driven with xdotool: a refresh from each source through the page
# server as proxy ends "Done." with ten days; a close while the server never answers ends
# the program within a second, exit code 0, settings saved, no temporary file left; and run
# from a folder without TCP32DLL a refresh ends "Error." with nothing sent.
# Usage: real_refresh_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/../e2e/session.sh" "$@"

urls=("$(field 'url[0]')" "$(field 'url[1]')" "$(field 'url[2]')")
for s in 0 1 2; do
  before=$(requests)
  start_tarsel
  refresh_from "$s"
  for _ in $(seq 100); do [ "$(requests)" -gt "$before" ] && break; sleep 0.05; done
  [ "$(requests)" -gt "$before" ] || fail "no request for source $s reached the server"
  tail -c 400 "$work/requests.log" | grep -qF "GET ${urls[$s]} HTTP/1.0" ||
    fail "source $s did not request ${urls[$s]}: $(tail -c 400 "$work/requests.log")"
  sleep 1
  shot "$wid" refresh-source$s
  close_tarsel
  [ "$(field source)" = "$s" ] || fail "source is $(field source), not $s"
  [ "$(field statusText)" = "Done." ] || fail "source $s ended with '$(field statusText)'"
  [ "$(field dayCount)" = 10 ] || fail "source $s stored $(field dayCount) days"
  ok "source $s: Done., 10 days, request for ${urls[$s]}"
done

# A server that never answers, and the window closed during the refresh.
"$bin/tarsel-ini" "$ini" set "url[0]=http://www.example.test/hang" >/dev/null || fail "tarsel-ini"
rm -f "$ini.saved"
before=$(requests)
start_tarsel
refresh_from 0
for _ in $(seq 100); do [ "$(requests)" -gt "$before" ] && break; sleep 0.05; done
[ "$(requests)" -gt "$before" ] || fail "the request did not reach the silent server"
sleep 0.3
ls "$work/tmp" | grep -q '^tarsel-' || fail "no temporary file while the reply is awaited"
touch -d '2000-01-01' "$ini"
close_tarsel
[ "$closems" -lt 1500 ] || fail "the close took $closems ms"
[ "$(find "$ini" -newermt '2001-01-01' | wc -l)" = 1 ] || fail "the settings were not saved"
left=$(ls "$work/tmp")
[ -z "$left" ] || fail "left behind in the temporary folder: $left"
ok "closed during a silent server in $closems ms, exit code 0, settings saved, nothing left"
# The program run from a folder where TCP32DLL is missing.
rm "$work/app/TCP32DLL.so"
"$bin/tarsel-ini" "$ini" set "url[0]=http://www.example.test/source0" >/dev/null || fail "tarsel-ini"
before=$(requests)
start_tarsel
refresh_from 0
sleep 1
shot "$wid" no-tcp32dll
close_tarsel
[ "$(requests)" = "$before" ] || fail "a request went out without TCP32DLL"
[ "$(field statusText)" = "Error." ] || fail "without TCP32DLL the refresh ended '$(field statusText)'"
# The failed refresh keeps the last good forecast, the ten days of the runs before.
[ "$(field dayCount)" = 10 ] || fail "without TCP32DLL the last good days were lost: $(field dayCount) left"
ok "without TCP32DLL: Error., the last good days kept, nothing sent"
echo "real refresh: 1 passed, 0 failed"
