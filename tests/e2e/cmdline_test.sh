#!/usr/bin/env bash
# The command line of the real binary, with a display (Xvfb) and without one: each option, an
# unknown one and a file name, by exit status, standard output and standard error; none of
# them opens a window or writes a settings file. Then the manual page, read with man -l as
# it is in the source tree and as the build compresses it for the package.
# Usage: cmdline_test.sh BIN_DIR SCREENSHOT_DIR XCLOSE MAN_PAGE COMPRESSED_MAN_PAGE
source "$(dirname "$0")/session.sh" "$1" "$2" "$3"
manpage=$4
compressed=$5
rm -f "$ini"

usage_head="Usage: tarsel [OPTION]"
# args (one per |-separated field) ; exit status ; stdout: usage, version or empty ; stderr:
# empty, or a text the one line must hold
cases=(
  "--help;0;usage;"
  "-h;0;usage;"
  "--version;0;version;"
  "-V;0;version;"
  "--version|--help;0;version;"
  "-h|-V;0;usage;"
  "-v;2;;unknown option '-v'"
  "--bogus-option;2;;unknown option '--bogus-option'"
  "--help=yes;2;;unknown option '--help=yes'"
  "--;2;;unknown option '--'"
  "-;2;;unknown option '-'"
  "foo.txt;2;;not 'foo.txt'"
  "--help|foo.txt;2;;not 'foo.txt'"
  "foo.txt|--bogus;2;;not 'foo.txt'"
  ";2;;not ''"
  "two\nlines;2;;not 'two\\x0alines'"
)

passed=0
run_case() { # $1: "with" or "without" a display, $2: the case
  local where=$1 entry=$2 args_text status want_out want_err
  IFS=';' read -r args_text status want_out want_err <<<"$entry"
  local args=()
  IFS='|' read -r -a args <<<"$args_text"
  [ -z "$args_text" ] && args=("")
  local i
  for i in "${!args[@]}"; do args[$i]=$(printf '%b' "${args[$i]}"); done
  local env=(env -u DISPLAY -u WAYLAND_DISPLAY)
  [ "$where" = with ] && env=(env DISPLAY="$DISPLAY")
  (cd "$work" && exec "${env[@]}" "$app/tarsel" "${args[@]}" >"$work/out" 2>"$work/err")
  local rc=$? what="tarsel ${args_text//|/ } $where a display"
  [ $rc -eq "$status" ] || fail "$what: exit $rc, not $status; stderr: $(cat "$work/err")"
  case "$want_out" in
    usage) [ "$(head -1 "$work/out")" = "$usage_head" ] || fail "$what: no usage text: $(cat "$work/out")" ;;
    version) [ "$(cat "$work/out")" = "tarsel 1.0" ] || fail "$what: version '$(cat "$work/out")'" ;;
    *) [ ! -s "$work/out" ] || fail "$what: wrote to standard output: $(cat "$work/out")" ;;
  esac
  if [ -z "$want_err" ]; then
    [ ! -s "$work/err" ] || fail "$what: wrote to standard error: $(cat "$work/err")"
  else
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: not one line on standard error: $(cat "$work/err")"
    grep -qF -- "$want_err" "$work/err" || fail "$what: standard error does not say $want_err: $(cat "$work/err")"
  fi
  passed=$((passed + 1))
}

for where in without with; do
  for entry in "${cases[@]}"; do run_case "$where" "$entry"; done
done
sleep 0.3
xdotool search --name '^Tarsel' >/dev/null 2>&1 && fail "an answer of the command line opened a window"
[ ! -e "$ini" ] || fail "an answer of the command line wrote $ini"
ok "$passed command lines answered as they should, with and without a display, no window, no settings file"

# The usage text says what the program is, where its settings are, and the other option.
"$app/tarsel" --help >"$work/help"
for text in "weather forecast" "tarsel.ini" "~/.config/tarsel/" "XDG_CONFIG_HOME" "--version" "tarsel(1)"; do
  grep -qF -- "$text" "$work/help" || fail "the usage text does not mention $text"
done
# An answer that cannot be written is not a success.
if [ -w /dev/full ]; then
  env -u DISPLAY "$app/tarsel" --version >/dev/full 2>"$work/err"
  rc=$?
  [ $rc -eq 1 ] || fail "--version into a full device exits $rc, not 1"
  grep -q "cannot write" "$work/err" || fail "--version into a full device says: $(cat "$work/err")"
fi
# Without arguments nothing changes: no display still means the message and exit 1.
env -u DISPLAY -u WAYLAND_DISPLAY "$app/tarsel" >"$work/out" 2>"$work/err"
rc=$?
[ $rc -eq 1 ] && grep -q "DISPLAY" "$work/err" || fail "no arguments, no display: exit $rc, $(cat "$work/err")"
ok "the usage text names the settings file and --version; a failed write exits 1; no arguments and no display exit 1"

# In the user's language: the usage text and a refusal in German and in Ukrainian, in the
# terminal's UTF-8 (the windows' code page under Ukrainian is 1125), and the options as typed.
cp -r "$bin/locale" "$app/" || fail "no catalogs in $bin/locale"
for entry in "de_DE.UTF-8;Aufruf: tarsel [OPTION];tarsel: unbekannte Option »-v« (versuchen Sie tarsel --help)" \
            "uk_UA.UTF-8;Використання: tarsel [ПАРАМЕТР];tarsel: невідомий параметр \"-v\" (спробуйте tarsel --help)"; do
  IFS=';' read -r locale head refusal <<<"$entry"
  speak=(env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LANG="$locale")
  "${speak[@]}" "$app/tarsel" --help >"$work/out" 2>"$work/err"
  rc=$?
  [ $rc -eq 0 ] && [ "$(head -1 "$work/out")" = "$head" ] && grep -q -- "--version" "$work/out" &&
    iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null || fail "tarsel --help under $locale: exit $rc: $(cat "$work/out" "$work/err")"
  "${speak[@]}" "$app/tarsel" -v >"$work/out" 2>"$work/err"
  rc=$?
  [ $rc -eq 2 ] && [ "$(cat "$work/err")" = "$refusal" ] && [ ! -s "$work/out" ] ||
    fail "tarsel -v under $locale: exit $rc: $(cat "$work/err")"
done
ok "under German and Ukrainian locales the usage text and a refusal are in the language, in UTF-8"

# The manual page: man -l reads it without a warning, it has every section a reader looks
# for, and it names every option the usage text lists. The packaged copy is the same page.
command -v man >/dev/null || fail "man is not installed"
for page in "$manpage" "$compressed"; do
  MANWIDTH=80 man --warnings -l "$page" >"$work/man" 2>"$work/manerr" || fail "man -l $page failed: $(cat "$work/manerr")"
  [ ! -s "$work/manerr" ] || fail "man -l $page warns: $(cat "$work/manerr")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" "$work/man" || fail "the manual page has no $section section"
  done
  for option in $(grep -oE -- '(^|[ ,])--?[A-Za-z-]+' "$work/help" | tr -d ' ,'); do
    grep -qF -- "$option" "$work/man" || fail "the manual page does not describe $option"
  done
  for text in XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY SSL_CERT_FILE SSL_CERT_DIR tarsel.ini tarsel.ini.lock \
              SO32DLL.so TLS32DLL.so "http://" "https://"; do
    grep -qF -- "$text" "$work/man" || fail "the manual page does not mention $text"
  done
done
cmp -s "$manpage" <(gzip -dc "$compressed") || fail "the compressed manual page is not the page in the source tree"
ok "man -l reads the manual page without a warning, with its sections and every option"
echo "cmdline: 1 passed, 0 failed"
