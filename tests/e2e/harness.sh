# The frame of every black-box script: a fresh folder $work that goes at the end, with every
# process whose pid is in $pids, and ok/fail for the lines a test prints. A script that has
# more to show when it fails defines on_failure after sourcing this.
set -uo pipefail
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
