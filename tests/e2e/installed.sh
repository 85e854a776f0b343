# Shared by the tests of an installed Tarsel: runs "$prefix/bin/tarsel" (or $installed_exe)
# as an unprivileged user with a home folder of its own, $user_home. As root that is the
# system user nobody, through setpriv; otherwise it is the user running the test, with the
# installed files made read-only. Source it after session.sh, with $prefix set (a folder of
# its own, removed at the end).
user_home=$(mktemp -d /tmp/tarsel-home.XXXXXX)
trap 'chmod -R u+w "$prefix" 2>/dev/null; rm -rf "$prefix" "$user_home"; cleanup' EXIT
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv is not installed"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  run_user=nobody
  chown nobody:nogroup "$user_home"
else
  run_as=()
  run_user=$(id -un)
  chmod -R a-w "$prefix"
fi
chmod 700 "$user_home"

# A sanitizer's suppressions file may lie in a folder that the unprivileged user cannot
# enter (a checkout under a private temporary folder); that user gets a copy of its own.
if [[ "${TSAN_OPTIONS:-}" =~ suppressions=([^ :]+) ]]; then
  supp=$user_home/tsan.supp
  cp "${BASH_REMATCH[1]}" "$supp"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$supp"
  TSAN_OPTIONS=${TSAN_OPTIONS/${BASH_REMATCH[1]}/$supp}
fi

# The environment an ordinary session would give: nothing of ours but the display.
start_installed() {
  local exe=${installed_exe:-$prefix/bin/tarsel}
  (cd / && exec "${run_as[@]}" env -i HOME="$user_home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
     LANG=C.UTF-8 ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
     ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} ${TSAN_OPTIONS:+TSAN_OPTIONS="$TSAN_OPTIONS"} \
     "$exe" 2>"$work/installed.err") &
  tarsel=$!
  pids+=($tarsel)
  wid=$(find_window '^Tarsel v1.0$' 400) || { cat "$work/installed.err"; fail "the installed program's window did not appear"; }
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  winx=$X winy=$Y
}
