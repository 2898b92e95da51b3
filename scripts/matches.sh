#!/usr/bin/env bash
# Long matches of computer seats (Kessel with two, Proving with four in two
# teams; Normal, match seed 1) in the normal and the sanitizer build: per seat
# its structures, units and money and the state digest at tick 1, halfway and
# at the end, its attack waves and whether one reached its target, and whether
# a second run agrees at every tick. Builds what is missing first, as the test
# command does. Fails when a seat sends no wave that reaches its target or the
# runs part.
#   scripts/matches.sh [ticks]   (20,000)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BKN_BUILD_DIR:-$here/build}"
ticks="${1:-20000}"
case "$ticks" in '' | *[!0-9]*) echo "usage: scripts/matches.sh [ticks]" >&2; exit 2 ;; esac

BKN_BUILD_DIR="$build" bash "$here/scripts/build.sh" >/dev/null
BKN_BUILD_DIR="$build-asan" bash "$here/scripts/build.sh" -DBKN_SANITIZE=ON -DBKN_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
# The match program is not part of the test command's build.
cmake --build "$build" --target bkn_ai_matches -j "$(nproc)" >/dev/null
cmake --build "$build-asan" --target bkn_ai_matches -j "$(nproc)" >/dev/null

status=0
echo "== normal build"
"$build/tests/bkn_ai_matches" --ticks "$ticks" | tee "$build/ai-matches.txt" || status=1
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build-asan/tests/bkn_ai_matches" --ticks "$ticks" | tee "$build-asan/ai-matches.txt" || status=1
if cmp -s "$build/ai-matches.txt" "$build-asan/ai-matches.txt"; then
  echo "== both builds played the same matches"
else
  echo "== the builds' matches differ:"
  diff "$build/ai-matches.txt" "$build-asan/ai-matches.txt" || true
fi
exit "$status"
