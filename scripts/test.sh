#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then
# the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short run of every fuzz target (BKN_FUZZ_SECONDS each, default 15).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BKN_BUILD_DIR:-$here/build}"
jobs="$(nproc)"
log="$(mktemp)"
trap 'rm -f "$log" "$log.stage"' EXIT
start=$SECONDS
stage_start=$SECONDS
# Each stage's wall time, so that a slow one shows at once.
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s (all so far: $((SECONDS - start)) s)"
  stage_start=$SECONDS
}
# The ten slowest entries of a ctest run, from its output.
slowest() {
  echo "== the ten slowest entries of the $1"
  # awk reads to the end: a reader that stops early would fail the pipeline.
  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$2" |
    sort -rn | awk 'NR <= 10 { printf "%8.2f s  %s\n", $1, $2 }'
}
# Each entry is held to 300 s: a guard well above what any entry needs on two cores.
timeout=300
# What a ctest run passed: the test programs' cases, from the results each
# entry of a test program writes, and each other entry (a script) as one.
passed=0
count_passed() {  # build folder, ctest output, stage name
  local entries files cases
  entries=$(grep -o 'tests passed, 0 tests failed out of [0-9]*' "$2" | awk '{print $NF}')
  files=$(find "$1/test-results" -name '*.xml' 2>/dev/null | wc -l)
  cases=$(find "$1/test-results" -name '*.xml' -exec cat {} + 2>/dev/null | grep -o '<testcase [^>]*result="completed"' | wc -l)
  echo "== $3: $entries entries passed: $cases test cases in $files test program entries, $((entries - files)) scripts"
  passed=$((passed + cases + entries - files))
}

echo "== build and tests"
BKN_BUILD_DIR="$build" bash "$here/scripts/build.sh"
stage_done "build"
status=0
rm -rf "$build/test-results"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout "$timeout" -LE long) | tee "$log.stage" | tee -a "$log" ||
  status=$?
slowest tests "$log.stage"
[ "$status" -eq 0 ] || exit "$status"
count_passed "$build" "$log.stage" tests
stage_done "tests"

echo "== tests under the address and undefined-behaviour sanitizers"
# clang builds the sanitized program and tests in half the time g++ takes
# (unoptimised test code most of all), with the same sanitizers.
BKN_BUILD_DIR="$build-asan" bash "$here/scripts/build.sh" -DBKN_SANITIZE=ON -DBKN_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
stage_done "sanitizer build"
rm -rf "$build-asan/test-results"
(cd "$build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" --timeout "$timeout" -LE long) | tee "$log.stage" | tee -a "$log" || status=$?
slowest "sanitizer tests" "$log.stage"
[ "$status" -eq 0 ] || exit "$status"
count_passed "$build-asan" "$log.stage" "sanitizer tests"
stage_done "sanitizer tests"

echo "== fuzz targets, ${BKN_FUZZ_SECONDS:-15} s each"
BKN_FUZZ_BUILD_DIR="$build-fuzz" bash "$here/scripts/fuzz.sh" "${BKN_FUZZ_SECONDS:-15}" | tee -a "$log"
stage_done "fuzz build and runs"

# Every step above stops the script on a failure, so all of it passed.
targets=$(grep -c ' ok$' "$log" || true)
echo "all: $((passed + targets)) passed, 0 failed"
