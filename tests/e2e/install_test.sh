#!/usr/bin/env bash
# An installed Tarsel, as an ordinary user would meet it: cmake --install into a fresh prefix
# owned by root, then two runs as an unprivileged user with a home folder of its own. The
# window is moved in the first run; the second starts where the first closed, and the
# settings file is in that home's .config/tarsel/, the program's folders untouched.
# Usage: install_test.sh BUILD_DIR SCREENSHOT_DIR XCLOSE
build=$(realpath "$1")
source "$(dirname "$0")/session.sh" "$build/bin" "$2" "$3"

prefix=$(mktemp -d /tmp/tarsel-prefix.XXXXXX)
trap 'rm -rf "$prefix"; cleanup' EXIT
chmod 755 "$prefix"
# The installing shell has the prefix on its PATH and in its data folders; the entry must
# still give full names, since the sessions that start the program know nothing of that shell.
PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" \
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
# The modules go to lib/tarsel, or the multiarch lib/<triplet>/tarsel.
modules=$(dirname "$(ls "$prefix"/lib/tarsel/SO32DLL.so "$prefix"/lib/*/tarsel/SO32DLL.so 2>/dev/null | head -1)")
[ -f "$modules/TCP32DLL.so" ] || fail "the install has no module folder with both modules"
for f in bin/tarsel share/icons/hicolor/scalable/apps/tarsel.svg; do
  [ -f "$prefix/$f" ] || fail "the install has no $f"
done
ls "$prefix"/share/applications/*.desktop "$prefix"/share/metainfo/*.metainfo.xml >/dev/null ||
  fail "the install has no desktop entry or metainfo"
grep -qx "Exec=\"$prefix/bin/tarsel\"" "$prefix"/share/applications/*.desktop ||
  fail "the desktop entry does not start $prefix/bin/tarsel: $(grep Exec= "$prefix"/share/applications/*.desktop)"
grep -qx "Icon=$prefix/share/icons/hicolor/scalable/apps/tarsel.svg" "$prefix"/share/applications/*.desktop ||
  fail "the desktop entry does not name the installed icon: $(grep Icon= "$prefix"/share/applications/*.desktop)"
ok "installed into $prefix: bin/tarsel, ${modules#$prefix/}/, the desktop entry, the icon, the metainfo"

# Exec and Icon follow the prefix alone, whatever the installing shell's PATH holds: by name
# under /usr and /usr/local, by full name anywhere else. prefix ; Exec ; Icon
cmake_exe=$(command -v cmake)
for layout in "/usr;tarsel;tarsel" "/usr/local;tarsel;tarsel" \
            "/opt/tarsel;\"/opt/tarsel/bin/tarsel\";/opt/tarsel/share/icons/hicolor/scalable/apps/tarsel.svg"; do
  IFS=';' read -r where exec icon <<<"$layout"
  rm -rf "$work/dest"
  env PATH=/nonexistent XDG_DATA_DIRS=/nonexistent DESTDIR="$work/dest" \
    "$cmake_exe" --install "$build" --prefix "$where" >"$work/dest.log" 2>&1 ||
    { cat "$work/dest.log"; fail "cmake --install --prefix $where failed"; }
  entry=$(ls "$work/dest$where"/share/applications/*.desktop)
  grep -qxF "Exec=$exec" "$entry" || fail "under $where the entry says $(grep Exec= "$entry"), not Exec=$exec"
  grep -qxF "Icon=$icon" "$entry" || fail "under $where the entry says $(grep Icon= "$entry"), not Icon=$icon"
done
rm -rf "$work/dest"
ok "the desktop entry starts tarsel by name under /usr and /usr/local, by its full name elsewhere"

source "$(dirname "$0")/installed.sh"
settings=$user_home/.config/tarsel/tarsel.ini
where=$(env -i HOME="$user_home" "$bin/tarsel-ini" where "$prefix/bin/tarsel")
[ "$where" = "$settings" ] || fail "tarsel-ini where says $where, not $settings"

start_installed
shot "$wid" installed-first
xdotool windowmove "$wid" 333 222
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$wid")"
movedx=$X movedy=$Y
close_tarsel
grep -q "Settings not saved" "$work/installed.err" && fail "the save failed: $(cat "$work/installed.err")"
[ -f "$settings" ] || fail "no settings file in $user_home/.config/tarsel/ (home: $(find "$user_home"))"
[ "$(stat -c %s "$settings")" -eq 1706 ] || fail "the settings file is $(stat -c %s "$settings") bytes"
[ "$(stat -c %a "$(dirname "$settings")")" = 700 ] || fail "the settings folder is not owner-only"
[ "$(stat -c %U "$settings")" = "$run_user" ] || fail "the settings file belongs to $(stat -c %U "$settings")"
left=$(find "$prefix" -newer "$work/install.log" ! -type d)
[ -z "$left" ] || fail "the run wrote into the install: $left"
ok "first run closed at $movedx,$movedy; $settings written, 1706 bytes, nothing in the prefix"

start_installed
shot "$wid" installed-second
[ $((winx - movedx)) -ge -20 ] && [ $((winx - movedx)) -le 20 ] &&
  [ $((winy - movedy)) -ge -20 ] && [ $((winy - movedy)) -le 20 ] ||
  fail "the second run started at $winx,$winy, the first closed at $movedx,$movedy"
close_tarsel
ok "second run started at $winx,$winy, where the first one closed"

# Two users run the installed program side by side, each on the settings file in their own
# home: the unprivileged user, and the one running the test with a home of its own (as root
# these are two users; otherwise one user with two homes, which is two settings files all
# the same).
start_installed
first=$tarsel first_wid=$wid
other_home=$(mktemp -d /tmp/tarsel-home2.XXXXXX)
(cd / && exec env -i HOME="$other_home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 \
   ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
   ${TSAN_OPTIONS:+TSAN_OPTIONS="$TSAN_OPTIONS"} "$prefix/bin/tarsel" 2>"$work/other.err") &
other=$!
pids+=($other)
for _ in $(seq 200); do
  [ "$(xdotool search --onlyvisible --name '^Tarsel v1.0$' 2>/dev/null | wc -l)" -eq 2 ] && break
  sleep 0.05
done
other_wid=$(xdotool search --onlyvisible --name '^Tarsel v1.0$' | grep -vx "$first_wid" | head -1)
[ -n "$other_wid" ] && kill -0 "$other" 2>/dev/null ||
  { rm -rf "$other_home"; fail "a second user's copy did not run beside the first: $(cat "$work/other.err")"; }
wid=$other_wid tarsel=$other
close_tarsel
[ -f "$other_home/.config/tarsel/tarsel.ini" ] || { rm -rf "$other_home"; fail "the second user's copy kept no settings in its own home"; }
rm -rf "$other_home"
wid=$first_wid tarsel=$first
close_tarsel
ok "two users ran the installed program side by side, each on their own settings file"
echo "install: 1 passed, 0 failed"
