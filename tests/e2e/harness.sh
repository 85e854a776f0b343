# The frame of every black-box script: a fresh folder $work that goes at the end, with every
# process whose pid is in $pids, and ok/fail for the lines a test prints. A script that has
# more to show when it fails defines on_failure after sourcing this.
set -uo pipefail
# The scripts compare the program's English texts, and what the C library writes (sorted
# names, printf's numbers), so they run in the C locale's UTF-8 whatever the caller's language
# is; a test of a language sets its own for the program it starts.
unset LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES LC_NUMERIC LC_COLLATE LC_TIME CODEPAGE
export LANG=C.UTF-8
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
on_failure() { :; }
fail() {
  echo "FAIL: $*"
  on_failure
  exit 1
}
ok() { echo "ok: $*"; }
# The program's windows that are up on the X display, one id a line.
program_windows() { xdotool search --onlyvisible --class tarsel 2>/dev/null; }
