#!/usr/bin/env bash
# Runs the editor's self-test as a script would (under the Xvfb the caller
# started) and checks its exit code, its lines and that it leaves the data, the
# user and the temporary folder as it found them.
# Usage: selftest_run_check.sh <quillmoor-editor> [--part name] [map words ...]
# With a part, only that part of the self-test runs (it closes the same way).
set -uo pipefail
editor="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
selftest=(--selftest)
if [ "${1:-}" = --part ]; then
  selftest=(--selftest-part "$2")
  shift 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
data="$(cd "$here/../../../data" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/user" "$work/tmp" "$work/xdg" "$work/cwd"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every entry below a folder with its kind, size and checksum.
listing() {
  (cd "$1" && find . -printf '%p %y %s\n' | sort && find . -type f -exec md5sum {} + | sort)
}
before_data="$(listing "$data")"
before_user="$(listing "$work/user")"
before_tmp="$(listing "$work/tmp")"

start=$(date +%s)
(cd "$work/cwd" && BKN_DATA="$data" BKN_USERDIR="$work/user" TMPDIR="$work/tmp" XDG_DATA_HOME="$work/xdg" \
   "$editor" "$@" "${selftest[@]}" --window 1280 720 >"$work/out.txt" 2>"$work/err.txt")
code=$?
echo "the self-test (${selftest[*]} $*) took $(($(date +%s) - start)) s"
log="$work/log.txt"
cat "$work/out.txt" "$work/err.txt" >"$log"

# A flat new map gives three steps nothing to work on: Erode moves no ground there,
# and the farmland the new map is given lies under the middle, where the field
# step's sowing and the power line's span pick land. Only these may fail on it.
allowed=()
if [ "${1:-}" = new ]; then
  allowed=("Roughen, Erode and Battle damage brushes, a Ramp, all undone" "sow and reshape it"
           "lay a power line pole by pole, pick it by its line, turn it")
fi
# The result lines in their order, the step's seconds taken off.
results="$(grep -E '^\[(PASS|FAIL)\] editor selftest: ' "$log" | sed -E 's/ \([0-9]+\.[0-9] s\)$//')"
timed="$(grep -cE '^\[(PASS|FAIL)\] editor selftest: .* \([0-9]+\.[0-9] s\)$' "$log")"
[ "$timed" -eq "$(grep -cE '^\[(PASS|FAIL)\] editor selftest: ' "$log")" ] || fail "a result line without its seconds"
failed="$(grep -cE '^\[FAIL\] editor selftest: ' "$log")"
while read -r step; do
  [ -n "$step" ] || continue
  known=0
  for name in "${allowed[@]}"; do [ "$step" = "$name" ] && known=1; done
  [ "$known" -eq 1 ] || fail "step failed: $step"
done <<<"$(printf '%s\n' "$results" | sed -n 's/^\[FAIL\] editor selftest: //p')"
# The summary and the exit code follow the result lines.
if [ "$failed" -eq 0 ]; then
  [ "$code" -eq 0 ] || fail "the self-test exited $code"
  grep -qx 'Editor selftest: ALL PASS' "$log" || fail "no 'Editor selftest: ALL PASS': $(grep '^Editor selftest: ' "$log")"
else
  [ "$code" -eq 1 ] || fail "the self-test exited $code with $failed steps failed"
  grep -qx 'Editor selftest: FAILURES' "$log" || fail "no 'Editor selftest: FAILURES': $(grep '^Editor selftest: ' "$log")"
fi
# Detail lines begin with seven blanks; the others name a step or close the run.
closing="$(printf '%s\n' "$results" | tail -2)"
[ "$closing" = "$(printf '[PASS] editor selftest: undo it all\n[PASS] editor selftest: save ok')" ] ||
  fail "the run did not close with 'undo it all' and 'save ok': $closing"
[ "$(grep -c '^Editor selftest: ' "$log")" -eq 1 ] || fail "not one summary line"
last_result="$(grep -nE '^\[(PASS|FAIL)\] editor selftest: ' "$log" | tail -1 | cut -d: -f1)"
summary="$(grep -n '^Editor selftest: ' "$log" | tail -1 | cut -d: -f1)"
[ -n "$summary" ] && [ -n "$last_result" ] && [ "$summary" -gt "$last_result" ] || fail "the summary is not the last line"
grep -q 'not available yet' "$log" && fail "said: $(grep 'not available yet' "$log")"
grep -qE 'ERROR: (Address|Undefined|Leak)Sanitizer|runtime error: ' "$log" && fail "a sanitizer report"

[ "$(listing "$data")" = "$before_data" ] || fail "the data folder changed: $(diff <(echo "$before_data") <(listing "$data") | head -5)"
[ "$(listing "$work/user")" = "$before_user" ] ||
  fail "the user folder changed: $(diff <(echo "$before_user") <(listing "$work/user") | head -5)"
[ "$(listing "$work/tmp")" = "$before_tmp" ] ||
  fail "the temporary folder changed: $(diff <(echo "$before_tmp") <(listing "$work/tmp") | head -5)"

# The steps with their seconds: the run is the editor's benchmark too.
grep -E '^\[(PASS|FAIL)\] editor selftest: ' "$log"
if [ "$failures" -ne 0 ]; then
  echo "---- the run's last lines"
  tail -20 "$log"
fi
[ "$failures" -eq 0 ] && echo "self-test run (${selftest[*]} $*): all passed, $(printf '%s\n' "$results" | grep -c .) result lines"
exit $((failures > 0))
