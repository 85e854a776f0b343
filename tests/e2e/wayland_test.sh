#!/usr/bin/env bash
# Black-box test in a Wayland session without X: a headless weston and no DISPLAY. The
# program starts on Wayland and shows its window (seen in its own protocol log); the
# compositor places the window, so the stored place is kept as it was; SIGTERM saves the
# settings and ends it with 0.
# Usage: wayland_test.sh BIN_DIR
source "$(dirname "$0")/harness.sh"
bin=$(realpath "$1")
on_failure() { [ -f "$work/tarsel.err" ] && grep -v '^\[' "$work/tarsel.err" | tail -5; }
command -v weston >/dev/null || fail "weston is not installed"

mkdir -m 700 "$work/runtime"
mkdir "$work/app"
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY QT_QPA_PLATFORM
socket=tarsel-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
  >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start"

app=$work/app
ini=$app/tarsel.ini
cp "$bin/tarsel" "$bin/SO32DLL.so" "$bin/TCP32DLL.so" "$app/"
"$bin/tarsel-ini" "$ini" set windowX=123 windowY=234 >/dev/null || fail "tarsel-ini set failed"
touch -d 2000-01-01 "$ini"
field() { "$bin/tarsel-ini" "$ini" | awk -v k="$1" '$1 == k { print $2; exit }'; }

(cd / && WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=client exec "$app/tarsel") \
  >/dev/null 2>"$work/tarsel.err" &
tarsel=$!
pids+=($tarsel)
# The window is up once the program has made its top-level surface and drawn into it.
shown() {
  grep -q 'xdg_toplevel@[0-9]*\.set_title("Tarsel v1.0")' "$work/tarsel.err" &&
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/tarsel.err"
}
for _ in $(seq 200); do shown && break; kill -0 "$tarsel" 2>/dev/null || break; sleep 0.05; done
kill -0 "$tarsel" 2>/dev/null || { wait "$tarsel"; fail "the program ended by itself with $?"; }
shown || fail "no window titled \"Tarsel v1.0\" was shown on Wayland"
ok "started on Wayland without DISPLAY; the main window is shown"
sleep 1

kill -s TERM "$tarsel"
for _ in $(seq 500); do kill -0 "$tarsel" 2>/dev/null || break; sleep 0.01; done
kill -0 "$tarsel" 2>/dev/null && fail "the program did not end within 5 s of SIGTERM"
wait "$tarsel"
rc=$?
[ $rc -eq 0 ] || fail "SIGTERM ended the program with $rc, not 0"
[ "$(stat -c %Y "$ini")" -gt "$(date -d 2001-01-01 +%s)" ] || fail "SIGTERM did not save the settings"
[ "$(field windowX) $(field windowY)" = "123 234" ] ||
  fail "the stored place became ($(field windowX) $(field windowY)), not (123 234)"
ok "SIGTERM: exit 0, the settings saved, the stored place kept at (123 234)"
echo "wayland: 1 passed, 0 failed"
