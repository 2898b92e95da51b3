#!/usr/bin/env bash
# Builds the simulation libraries and the world tests with g++ -O0, clang-14 -O0
# and clang-14 -O2, each in its own folder under build-digests/ (or
# $BKN_DIGEST_BUILD), and plays the two shipped missions in each: every build
# must give the digests the tests hold. One line per build; fails when a build
# differs. Not part of scripts/test.sh: it builds three times.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="$(bash "$here/scripts/install-deps.sh" | tail -n 1)"
root="${BKN_DIGEST_BUILD:-$here/build-digests}"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
filter='MissionMatch.*'

# name, C compiler, C++ compiler, optimisation
builds=(
  "gcc-O0   gcc      g++        -O0"
  "clang-O0 clang-14 clang++-14 -O0"
  "clang-O2 clang-14 clang++-14 -O2"
)

failed=0
reference=""
for entry in "${builds[@]}"; do
  read -r name cc cxx opt <<<"$entry"
  dir="$root/$name"
  mkdir -p "$dir"
  # A build type of its own, so that only the optimisation asked for is added.
  cmake -S "$here" -B "$dir" -G Ninja -DBKN_DEPS_CACHE="$cache" -DBKN_BENCH=OFF \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Digest \
    -DCMAKE_C_FLAGS_DIGEST="$opt" -DCMAKE_CXX_FLAGS_DIGEST="$opt" >"$dir/configure.log" 2>&1 ||
    { echo "$name: configure failed (see $dir/configure.log)"; failed=1; continue; }
  cmake --build "$dir" --target bkn_world_tests -j "$(nproc)" >"$dir/build.log" 2>&1 ||
    { echo "$name: build failed (see $dir/build.log)"; failed=1; continue; }
  xml="$dir/digests.xml"
  rm -f "$xml"
  status=ok
  (cd "$dir/tests" && BKN_USERDIR=none ./bkn_world_tests --gtest_filter="$filter" --gtest_output="xml:$xml" \
     >"$dir/run.log" 2>&1) || status=FAILED
  # Each mission's test records its digests as a property of its test case.
  digests=$(awk '/<testcase /   { match($0, /name="[^"]*"/); test = substr($0, RSTART + 6, RLENGTH - 7) }
                 /name="digests"/ { match($0, /value="[^"]*"/); printf "%s %s  ", test, substr($0, RSTART + 7, RLENGTH - 8) }' \
            "$xml" 2>/dev/null | sed 's/ *$//' || true)
  [ -n "$digests" ] || { digests="(no digests)"; status=FAILED; }
  if [ -z "$reference" ]; then reference="$digests"; fi
  if [ "$digests" != "$reference" ]; then status="DIFFERS"; fi
  [ "$status" = ok ] || failed=1
  printf '%-9s %s %s %s: %s%s\n' "$name" "$cxx" "$opt" "$status" "$digests" \
    "$([ "$status" = FAILED ] && echo " (see $dir/run.log)")"
done
exit "$failed"
