#!/usr/bin/env bash
# The shipped program carries no test seam: no TARSEL_TEST text (the environment variable of
# the short minute) and no symbol of a seam (fault injection, the pinned pointer, the hooks
# that answer message boxes and popup menus, the stand-in executable, the module folder, the
# fixed clock, the short minute, the renamed entry point). The tests' build of the program,
# when given, must show both, so that the check is known to see what it looks for.
# Usage: seamfree_test.sh SHIPPED [TESTS_BUILD]
set -uo pipefail
shipped=$1
tests_build=${2:-}
symbols_list=(
  InjectedFailure InjectFailure ClearInjectedFailures SetPointerOverride
  SetMessageBoxHook SetPopupHook SetExecutableName SetModuleDirectory
  SetFixedDateTime SetClockJumpHandler ReadTestSeams refreshMinuteMs
  TarselMain
)
symbols=$(IFS='|'; echo "${symbols_list[*]}")
for tool in strings nm; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# What of the seams FILE holds: its TARSEL_TEST texts, then its seams' symbols, from the
# symbol table and the dynamic one (a stripped file has only the second).
seams_in() {
  [ -f "$1" ] || { echo "FAIL: no file $1"; exit 1; }
  strings -a "$1" | grep TARSEL_TEST
  { nm -C "$1" 2>/dev/null; nm -C -D "$1" 2>/dev/null; } | grep -E "$symbols" | sort -u
}

found=$(seams_in "$shipped")
if [ -n "$found" ]; then
  echo "FAIL: $shipped has test seams:"
  echo "$found" | head -20
  exit 1
fi
echo "ok: $shipped has no TARSEL_TEST text and no seam's symbol"

if [ -n "$tests_build" ]; then
  found=$(seams_in "$tests_build")
  for wanted in TARSEL_TEST_MINUTE_MS 'pm::InjectFailure' 'pm::InjectedFailure' TarselMain; do
    grep -q "$wanted" <<<"$found" ||
      { echo "FAIL: the check does not find $wanted in $tests_build"; exit 1; }
  done
  echo "ok: the same check finds the seams in $tests_build ($(wc -l <<<"$found") lines)"
fi
