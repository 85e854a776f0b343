#!/usr/bin/env bash
# Settings files that are not plain files, with the real binary in Xvfb: a pipe named
# tarsel.ini neither holds up the start nor an end signal, and is left a pipe, with one line
# that says why it was not saved; a signal early in the start ends the program too; and a
# tarsel.ini that is a link into a dotfile folder is read through the link and saved into the
# file it leads to, while the link stays a link and no temporary file stays behind.
# Usage: files_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/session.sh" "$@"
command -v mkfifo >/dev/null || fail "mkfifo is not installed"
# A program stuck in its start would not end on the SIGTERM of the clean-up.
on_failure() {
  timeout 10 import -window root "$shots/failure.png" 2>/dev/null
  kill -KILL ${tarsel:-} ${early:-} 2>/dev/null
}

wait_exit() { # pid, tenths of a second: true once it has ended
  for _ in $(seq "$2"); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}
entries() { (cd "$1" && ls -A | tr '\n' ' '); }

# A pipe where the settings file should be.
cp "$ini" "$work/plain.ini"
rm "$ini"
mkfifo "$ini"
start=$(date +%s%N)
(cd / && TMPDIR="$work/tmp" exec "$app/tarsel") 2>"$work/pipe.err" &
tarsel=$!
pids+=($tarsel)
wid=$(find_window '^Tarsel v1.0$' 200) || fail "with a pipe as tarsel.ini the window did not appear within 10 s"
ms=$(( ($(date +%s%N) - start) / 1000000 ))
shot root pipe-started
kill -TERM "$tarsel"
wait_exit "$tarsel" 100 || fail "with a pipe as tarsel.ini SIGTERM did not end the program"
wait "$tarsel"
rc=$?
[ $rc -eq 0 ] || fail "after SIGTERM the program exited $rc, not 0"
[ -p "$ini" ] || fail "the pipe was replaced by a file"
[ "$(cat "$work/pipe.err")" = "Settings not saved to $ini: rc = 1901 (not a regular file)" ] ||
  fail "the program said: $(cat "$work/pipe.err")"
[ "$(entries "$app")" = "SO32DLL.so TCP32DLL.so TLS32DLL.so tarsel tarsel.ini tarsel.ini.lock " ] ||
  fail "the folder holds: $(entries "$app")"
ok "a pipe as tarsel.ini: the window came up in $ms ms, SIGTERM ended it with exit 0, the pipe stays: $(cat "$work/pipe.err")"

# A signal while the program is still starting ends it as well, and leaves the pipe.
for delay in 0.05 0.2 0.4; do
  (cd / && TMPDIR="$work/tmp" exec "$app/tarsel") 2>/dev/null &
  early=$!
  pids+=($early)
  sleep "$delay"
  kill -TERM "$early"
  wait_exit "$early" 100 || fail "SIGTERM $delay s into the start did not end the program"
  [ -p "$ini" ] || fail "the pipe was replaced by a file"
done
ok "SIGTERM 0.05, 0.2 and 0.4 s into the start ended the program each time"
rm "$ini"

# A link into a dotfile folder, as a dotfile manager keeps it.
mkdir "$work/dotfiles"
mv "$work/plain.ini" "$work/dotfiles/tarsel.ini"
chmod 640 "$work/dotfiles/tarsel.ini"
ln -s ../dotfiles/tarsel.ini "$ini"
before=$(field windowX)
start_tarsel
[ "$(field proxyPort)" = "$port" ] || fail "the settings were not read through the link"
xdotool windowmove "$wid" 321 123
sleep 0.5
shot root linked
close_tarsel
[ -L "$ini" ] && [ "$(readlink "$ini")" = "../dotfiles/tarsel.ini" ] ||
  fail "the link was not kept: $(ls -l "$ini")"
[ -f "$work/dotfiles/tarsel.ini" ] && [ "$(stat -c %a "$work/dotfiles/tarsel.ini")" = 640 ] ||
  fail "the file the link leads to is gone or lost its mode: $(ls -l "$work/dotfiles")"
after=$(field windowX)
[ "$after" != "$before" ] || fail "the file the link leads to was not saved: windowX still $before"
[ "$(entries "$work/dotfiles")" = "tarsel.ini " ] || fail "the dotfile folder holds: $(entries "$work/dotfiles")"
[ "$(entries "$app")" = "SO32DLL.so TCP32DLL.so TLS32DLL.so tarsel tarsel.ini tarsel.ini.lock " ] ||
  fail "the program's folder holds: $(entries "$app")"
ok "a linked tarsel.ini stays a link; the file it leads to holds the close's record (windowX $before, now $after)"

echo "files: 1 passed, 0 failed"
