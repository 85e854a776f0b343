#!/usr/bin/env bash
# One copy per settings file, with the real binary in Xvfb under openbox: a copy from another
# portable folder runs beside the first; a second start on the first one's file ends at once
# with exit 0, leaves the file as it was, and brings the first window back from minimized, on
# top and active; the file then holds the first copy's record when it closes; and a copy
# killed outright leaves nothing that blocks the next start, while one that does not answer
# makes a later start give up after a bounded wait. A lock file that cannot be trusted (a
# link, a folder, a pipe, another user's) stops the start at once with exit 1 and its reason;
# and another local user, played through setpriv, can neither hold the lock nor take the
# socket's name from under the user's copies.
# Usage: onecopy_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE
source "$(dirname "$0")/session.sh" "$@"
command -v xprop >/dev/null || fail "xprop is not installed"

wait_for() { # a condition, tried for up to 10 s
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  return 1
}
start_wm openbox

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# The frame window openbox stacks last is the one on top.
on_top() {
  local top
  top=$(xprop -root _NET_CLIENT_LIST_STACKING | awk -F'[ ,]+' '{ print $NF }')
  [ -n "$top" ] && [ $((top)) -eq "$1" ]
}
pos() { echo "$(field windowX) $(field windowY)"; }

# A second portable folder: a settings file of its own, so its copy runs beside the first.
app2=$work/app2
mkdir "$app2"
cp "$app/tarsel" "$app/SO32DLL.so" "$app/TCP32DLL.so" "$app2/"
cp "$ini" "$app2/tarsel.ini"

start_tarsel
first=$tarsel first_wid=$wid
(cd / && TMPDIR="$work/tmp" exec "$app2/tarsel") &
other=$!
pids+=($other)
both() { [ "$(xdotool search --onlyvisible --name '^Tarsel v1.0$' 2>/dev/null | wc -l)" -eq 2 ]; }
wait_for both || fail "the copy from a second portable folder did not open its window beside the first"
other_wid=$(xdotool search --onlyvisible --name '^Tarsel v1.0$' | grep -vx "$first_wid" | head -1)
kill -0 "$first" && kill -0 "$other" || fail "the two copies did not both keep running"
[ -e "$ini.lock" ] && [ -e "$app2/tarsel.ini.lock" ] || fail "each copy keeps its lock beside its own settings file"
ok "copies from two portable folders run side by side"

# The first window moves (a change of its record held in memory) and is minimized; the other
# copy's window is the active one.
before=$(pos)
xdotool windowmove "$first_wid" 300 200
sleep 0.3
xdotool windowminimize "$first_wid"
wait_for eval '! viewable "$first_wid"' || fail "the first window did not minimize"
xdotool windowactivate "$other_wid" 2>/dev/null
cp "$ini" "$work/before-second.ini"
shot root before-second-start

start=$(date +%s%N)
(cd / && TMPDIR="$work/tmp" exec timeout 20 "$app/tarsel") >"$work/second.out" 2>"$work/second.err"
rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ $rc -eq 0 ] || fail "the second start exited $rc, not 0: $(cat "$work/second.err")"
[ ! -s "$work/second.out" ] && [ ! -s "$work/second.err" ] ||
  fail "the second start said: $(cat "$work/second.out" "$work/second.err")"
cmp -s "$ini" "$work/before-second.ini" || fail "the second start changed the settings file"
[ "$(xdotool search --onlyvisible --name '^Tarsel v1.0$' | wc -l)" -eq 2 ] ||
  fail "the second start opened a window of its own"
ok "a second start on the same settings file ended with exit 0 in $ms ms, the file untouched"

wait_for viewable "$first_wid" || fail "the first window was not restored from minimized"
wait_for on_top "$first_wid" || fail "the first window is not on top: $(xprop -root _NET_CLIENT_LIST_STACKING)"
wait_for active_is "$first_wid" || fail "the first window is not the active one: $(xdotool getactivewindow)"
shot root after-second-start
ok "the first window came back from minimized, on top and active"

# The first copy closes with its own record: the place it was moved to.
wid=$first_wid tarsel=$first
close_tarsel
after=$(pos)
[ "$after" != "$before" ] || fail "the settings file does not hold the first copy's record: still $before"
ok "after the first copy closed the file holds its record (window at $after, was $before)"
wid=$other_wid tarsel=$other
close_tarsel

# A copy killed outright: its lock file stays, and the next start runs all the same.
start_tarsel
kill -9 "$tarsel"
wait "$tarsel" 2>/dev/null
[ -e "$ini.lock" ] || fail "the lock file went away with the killed copy"
start_tarsel
close_tarsel
ok "a copy killed outright did not block the next start"

# A copy that holds the file but cannot answer (stopped here) is not raced either: the later
# start waits a bounded time, says so in one line and exits 1, without touching the file.
start_tarsel
kill -STOP "$tarsel"
cp "$ini" "$work/before-stopped.ini"
start=$(date +%s%N)
(cd / && exec timeout 40 "$app/tarsel") >"$work/third.out" 2>"$work/third.err"
rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
kill -CONT "$tarsel"
[ $rc -eq 1 ] || fail "a start beside a copy that does not answer exited $rc, not 1: $(cat "$work/third.err")"
[ "$(wc -l <"$work/third.err")" -eq 1 ] && grep -q "does not answer" "$work/third.err" ||
  fail "a start beside a copy that does not answer said: $(cat "$work/third.err")"
[ $ms -ge 9000 ] && [ $ms -lt 30000 ] || fail "it gave up after $ms ms, not after about 10 s"
cmp -s "$ini" "$work/before-stopped.ini" || fail "a start beside a copy that does not answer changed the file"
close_tarsel
ok "beside a copy that does not answer, a start gave up after $ms ms with exit 1: $(cat "$work/third.err")"

# Lock files that are not the user's own plain file: the start says why and exits 1 at once,
# with no window, the settings file and the lock file as they were.
cp "$ini" "$work/before-untrusted.ini"
rm -f "$ini.lock"
for kind in link folder pipe; do
  case $kind in
    link) ln -s "$work/elsewhere" "$ini.lock" ;;
    folder) mkdir "$ini.lock" ;;
    pipe) mkfifo "$ini.lock" ;;
  esac
  was=$(stat -c '%F %i' "$ini.lock")
  start=$(date +%s%N)
  (cd / && exec timeout 20 "$app/tarsel") >"$work/untrusted.out" 2>"$work/untrusted.err"
  rc=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ $rc -eq 1 ] || fail "with a lock file that is a $kind the start exited $rc, not 1: $(cat "$work/untrusted.err")"
  [ "$(wc -l <"$work/untrusted.err")" -eq 1 ] && grep -q "^tarsel: the lock file $ini.lock cannot be trusted" "$work/untrusted.err" ||
    fail "with a lock file that is a $kind the start said: $(cat "$work/untrusted.out" "$work/untrusted.err")"
  [ $ms -lt 5000 ] || fail "with a lock file that is a $kind the start took $ms ms to give up"
  [ "$(stat -c '%F %i' "$ini.lock")" = "$was" ] || fail "the lock file that is a $kind was changed"
  [ ! -e "$work/elsewhere" ] || fail "the link's target was made"
  cmp -s "$ini" "$work/before-untrusted.ini" || fail "a start on an untrusted lock changed the settings file"
  ok "a lock file that is a $kind: exit 1 in $ms ms: $(cat "$work/untrusted.err")"
  rm -rf "$ini.lock"
done

# The same refusal in the user's language, in the terminal's UTF-8 (not code page 866, which
# the program runs its windows under in Russian), the reason's words too.
cp -r "$bin/locale" "$app/" || fail "no catalogs in $bin/locale"
ln -s "$work/elsewhere" "$ini.lock"
(cd / && exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LANG=ru_RU.UTF-8 timeout 20 "$app/tarsel") \
  >"$work/untrusted.out" 2>"$work/untrusted.err"
rc=$?
said=$(cat "$work/untrusted.err")
want="tarsel: файлу блокировки $ini.lock нельзя доверять (rc = 1902, ссылка, по которой не переходят), поэтому Tarsel не запускается"
[ $rc -eq 1 ] && [ "$said" = "$want" ] && iconv -f UTF-8 -t UTF-8 "$work/untrusted.err" >/dev/null ||
  fail "in Russian, with a lock file that is a link, the start exited $rc and said: $said"
rm -f "$ini.lock"
ok "in Russian the refusal is Russian, in UTF-8: $said"

# Another local user who can run programs from the same folder.
command -v setpriv >/dev/null || fail "setpriv is not installed"
other=54321
getent passwd "$other" >/dev/null && fail "user id $other is taken here; the test needs one nobody has"
as_other=(setpriv --reuid="$other" --regid="$other" --clear-groups)
chmod 755 "$work"
chmod 777 "$work/tmp"

# A folder both may write to, where the other user comes first and makes the lock file its
# own: the user's start then refuses to run on a lock someone else holds the keys to, and says
# so. (The other copy is killed, so that it does not save into the folder.)
chmod 777 "$app"
(cd / && exec "${as_other[@]}" "$app/tarsel") >/dev/null 2>"$work/other-first.err" &
other_pid=$!
pids+=($other_pid)
for _ in $(seq 100); do [ -e "$ini.lock" ] && break; sleep 0.05; done
[ "$(stat -c %u "$ini.lock")" = "$other" ] || fail "the other user's start made no lock file of its own"
(cd / && exec timeout 20 "$app/tarsel") >/dev/null 2>"$work/owner.err"
rc=$?
[ $rc -eq 1 ] && grep -q "cannot be trusted (rc = 1903, belongs to another user)" "$work/owner.err" ||
  fail "beside another user's lock file the start exited $rc and said: $(cat "$work/owner.err")"
kill -KILL "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null
rm -f "$ini.lock"
chmod 755 "$app"
cmp -s "$ini" "$work/before-untrusted.ini" || fail "the settings file changed meanwhile"
ok "another user's lock file: the start refused it: $(cat "$work/owner.err")"

# The user comes first. The other user cannot hold the lock, and the socket names it binds
# beforehand (the one earlier versions used among them) do not stand in for the user's copy.
cat >"$work/squat.py" <<'PY'
import os, socket, sys, time
names = ["os2-claim/0/", "os2-claim/0", "os2-claim/0/0"]
lock = sys.argv[1]
socks = []
for name in names:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind("\0" + name)
    s.listen(8)
    socks.append(s)
open(sys.argv[2], "w").write("ready\n")
while True:
    # The earlier versions' name came from the lock file's device and inode.
    try:
        st = os.stat(lock)
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.bind("\0os2-claim/%x/%x" % (st.st_dev, st.st_ino))
        s.listen(8)
        socks.append(s)
    except OSError:
        pass
    time.sleep(0.01)
PY
chmod 644 "$work/squat.py"
"${as_other[@]}" /usr/bin/python3 "$work/squat.py" "$ini.lock" "$work/tmp/squatting" 2>"$work/squat.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/tmp/squatting" ] && break; sleep 0.05; done
[ -s "$work/tmp/squatting" ] || fail "the other user could not bind its names: $(cat "$work/squat.err")"
start_tarsel
[ "$(stat -c '%a %u' "$ini.lock")" = "600 0" ] || fail "the lock file is $(stat -c '%a %u' "$ini.lock"), not 600 and the user's"
(cd / && exec "${as_other[@]}" timeout 20 "$app/tarsel") >/dev/null 2>"$work/other.err"
rc=$?
[ $rc -eq 1 ] && grep -q "belongs to another user" "$work/other.err" ||
  fail "the other user's start exited $rc and said: $(cat "$work/other.err")"
(cd / && exec timeout 20 "$app/tarsel") >"$work/second.out" 2>"$work/second.err"
rc=$?
[ $rc -eq 0 ] && [ ! -s "$work/second.err" ] ||
  fail "with the other user's names bound, the user's second start exited $rc and said: $(cat "$work/second.err")"
close_tarsel
ok "another user could not hold the lock ($(cat "$work/other.err")), and its socket names did not stop the hand-over"

echo "onecopy: 1 passed, 0 failed"
