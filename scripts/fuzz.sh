#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 60), seeded from the shipped data and the test fixtures.
# Exits non-zero when a target finds a crash, a hang or a sanitizer report;
# the input that did it is left in build-fuzz/findings/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
cache="$(bash "$here/scripts/install-deps.sh" | tail -n 1)"
build="${BKN_FUZZ_BUILD_DIR:-$here/build-fuzz}"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DBKN_DEPS_CACHE="$cache" \
  -DBKN_FUZZ=ON -DBKN_TESTS=OFF -DBKN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# Seed corpora: a copy per run, so runs never write into the repository.
seed() {
  local dir="$build/corpus/$1"; shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$dir/$(echo "$f" | md5sum | cut -c1-16)" || true; done
}
shopt -s nullglob globstar
seed fuzz_ini "$here"/data/*.ini "$here"/tests/fixtures/**/*.ini
# The data load's first byte picks the data file the input stands for.
mkdir -p "$build/corpus/fuzz_data_load"
index=0
for name in sounds voices maps models weapons units buildings rules terrain wildlife sky factions \
            zoning ai prefabs citykit kremlin; do
  { printf "\\$(printf '%03o' "$index")"; cat "$here/data/$name.ini"; } > "$build/corpus/fuzz_data_load/seed-$name"
  index=$((index + 1))
done
seed fuzz_map_ini "$here"/data/maps/**/map.ini "$here"/data/maps.ini "$here"/tests/fixtures/**/map*.ini
seed fuzz_map_write "$here"/data/maps/**/map.ini "$here"/data/maps.ini "$here"/tests/fixtures/**/map*.ini
seed fuzz_pictures "$here"/data/maps/**/*.png "$here"/tests/fixtures/**/*.png
seed fuzz_area_options "$here"/tests/fixtures/fuzz/area_options/*

export BKN_FUZZ_DATA="$here/data"
mkdir -p "$build/findings"
status=0
printf '%-20s %12s %10s\n' target runs result
for target in "$build"/fuzz/fuzz_*; do
  name="$(basename "$target")"
  log="$build/findings/$name.log"
  if "$target" "$build/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/findings/$name-" -print_final_stats=1 >"$log" 2>&1; then
    result=ok
  else
    result=FOUND
    status=1
  fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  printf '%-20s %12s %10s\n' "$name" "$runs" "$result"
  [ "$result" = ok ] || tail -n 40 "$log"
done
exit $status
