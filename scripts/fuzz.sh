#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them all at once, each for
# the given number of seconds (default 60), seeded from the shipped data and
# the test fixtures.
# Exits non-zero when a target finds a crash, a hang or a sanitizer report;
# the input that did it is left in build-fuzz/findings/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
cache="$(bash "$here/scripts/install-deps.sh" | tail -n 1)"
build="${BKN_FUZZ_BUILD_DIR:-$here/build-fuzz}"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DBKN_DEPS_CACHE="$cache" \
  -DBKN_FUZZ=ON -DBKN_TESTS=OFF -DBKN_BENCH=OFF -DCMAKE_BUILD_TYPE= >/dev/null
# The build's output is kept and shown only when it fails.
# Only the targets and what they link: the rest of the program has no fuzz target.
if ! cmake --build "$build" -j "$(nproc)" --target fuzz_targets >"$build/build.log" 2>&1; then
  grep -a -E 'error|FAILED' "$build/build.log" | head -n 40
  echo "fuzz build failed; the whole log is in $build/build.log"
  exit 1
fi

# Seed corpora: a copy per run, so runs never write into the repository.
seed() {
  local dir="$build/corpus/$1"; shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$dir/$(echo "$f" | md5sum | cut -c1-16)" || true; done
}
shopt -s nullglob globstar
fixtures="$here/tests/fixtures/fuzz"
# The shipped data files cut into their sections, one seed each: small inputs
# keep every run short, and the fuzzer joins them again when that finds more.
sections="$build/corpus/sections"
rm -rf "$sections"
mkdir -p "$sections"
for f in "$here"/data/*.ini; do
  awk -v out="$sections/$(basename "$f" .ini)" '/^[ \t]*\[/ { n++ } n > 0 { print > (out "-" n ".ini") }' "$f"
done
seed fuzz_ini "$sections"/*.ini "$here"/tests/fixtures/**/*.ini
# The data load's first byte says what the rest stands for: 0..16 a data file
# by its place in the load order, 17 a data mission, 18 a user map, 19 a user mission.
mkdir -p "$build/corpus/fuzz_data_load"
role_seed() {
  local role="$1" file="$2"
  { printf "\\$(printf '%03o' "$role")"; cat "$file"; } > "$build/corpus/fuzz_data_load/seed-$role-$(echo "$file" | md5sum | cut -c1-12)"
}
index=0
for name in sounds voices maps models weapons units buildings rules terrain wildlife sky factions \
            zoning ai prefabs citykit kremlin; do
  for f in "$sections/$name"-*.ini; do role_seed "$index" "$f"; done
  index=$((index + 1))
done
role_seed 3 "$fixtures/models/animate.ini"
for f in "$here"/data/missions/*.ini "$fixtures"/missions/*.ini; do role_seed 17 "$f"; done
for f in "$fixtures"/user/maps/**/map.ini "$here"/data/maps/**/map.ini; do role_seed 18 "$f"; done
for f in "$fixtures"/user/missions/*.ini "$fixtures"/missions/*.ini; do role_seed 19 "$f"; done
seed fuzz_map_ini "$here"/data/maps/**/map.ini "$sections"/maps-*.ini "$here"/tests/fixtures/**/map*.ini \
  "$fixtures"/terrain/*.ini
# Pictures of the size the target's map asks for (33 x 33) in each layout the
# decoder knows, and a few other sizes for the heightmap import.
seed fuzz_map_write "$here"/data/maps/**/map.ini "$here"/data/maps.ini "$here"/tests/fixtures/**/map*.ini
seed fuzz_pictures "$fixtures"/pictures/*
seed fuzz_area_options "$fixtures"/area_options/*
seed fuzz_terrain "$fixtures"/terrain/*.ini "$fixtures"/user/maps/**/map.ini
seed fuzz_mission "$here"/data/missions/*.ini "$here"/tests/fixtures/missions/*.ini
# Replay texts: the default record, every field set, line feeds after carriage
# returns, lines out of order.
seed fuzz_replay "$here"/tests/fixtures/replays/*.replay
# A session's messages: the first byte its role, the second the peer, then
# messages cut at zero bytes: a join with START before WELCOME, a lobby, chat,
# a match, refusals and a host's clients.
seed fuzz_net_session "$fixtures"/net_session/*
# Cache files the writer made: BC7, BC7 sRGB and BC5, odd sizes among them.
seed fuzz_dds "$fixtures"/dds/*.dds
# The model reader: the shipped models, the reader's test files, and files at
# its limits (deep nesting, one accessor or mesh named many times, picture
# headers past the texture bound, numbers that are not finite).
seed fuzz_gltf "$here"/data/**/*.gltf "$here"/data/**/*.glb "$here"/tests/fixtures/models/**/*.gltf \
  "$here"/tests/fixtures/models/**/*.glb "$fixtures"/gltf/*

export BKN_FUZZ_DATA="$here/data"
# The files the targets rewrite on every input live in memory when they can.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base="${TMPDIR:-/tmp}"
BKN_FUZZ_SCRATCH="$(mktemp -d "$scratch_base/bkn-fuzz.XXXXXX")"
export BKN_FUZZ_SCRATCH
trap 'rm -rf "$BKN_FUZZ_SCRATCH"' EXIT
# A small quarantine and no fill of new blocks: freed memory is still checked
# for a while, but each run no longer walks through fresh pages, which cost
# more than the code under test. The caller's own ASAN_OPTIONS win.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:max_malloc_fill_size=0}"
mkdir -p "$build/findings"
# Every target at once, one process each, so a run takes the given time. The
# entropic schedule is off: on these targets its bookkeeping took more than
# half of each run. Each target is the only reader of its corpus, so the
# corpus is not read again from disk during the run. Each target's processor time is noted beside its log, so
# that runs per second of processor time can be told from a busy machine's.
pids=()
names=()
for target in "$build"/fuzz/fuzz_*; do
  name="$(basename "$target")"
  # The cache files fuzzed are a few kB: a megabyte allocated by the reader
  # sizes levels the file lacks, so it stops the run.
  limits=()
  [ "$name" = fuzz_dds ] && limits=(-malloc_limit_mb=1)
  # The model files' keys, chunk names, picture headers and float bytes.
  [ "$name" = fuzz_gltf ] && limits=(-dict="$here/fuzz/gltf.dict")
  # The protocol's commands and seat numbers at the edges.
  [ "$name" = fuzz_net_session ] && limits=(-dict="$here/fuzz/net_session.dict")
  ( code=0
    "$target" "$build/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${limits[@]}" \
      -entropic=0 -reload=0 -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
      >"$build/findings/$name.log" 2>&1 || code=$?
    times >"$build/findings/$name.cpu"  # its second line: the target's user and system time
    exit $code ) &
  pids+=("$!")
  names+=("$name")
done
# Seconds in "1m2.5s" form, as the shell's times prints them.
seconds_of() { awk '{ split($0, a, "m"); sub("s", "", a[2]); print a[1] * 60 + a[2] }' <<<"$1"; }
status=0
printf '%-20s %12s %10s %10s %8s %10s\n' target runs 'runs/s' 'runs/cpu-s' cov result
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  log="$build/findings/$name.log"
  if wait "${pids[$i]}"; then
    result=ok
  else
    result=FOUND
    status=1
  fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  speed="$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || echo '?')"
  cpu='?'
  if [ -s "$build/findings/$name.cpu" ] && [ "$runs" != '?' ]; then
    read -r user sys < <(sed -n 2p "$build/findings/$name.cpu")
    cpu="$(awk -v r="$runs" -v u="$(seconds_of "$user")" -v s="$(seconds_of "$sys")" \
             'BEGIN { t = u + s; if (t > 0) printf "%d", r / t; else print "?" }')"
  fi
  printf '%-20s %12s %10s %10s %8s %10s\n' "$name" "$runs" "$speed" "$cpu" "$cov" "$result"
  [ "$result" = ok ] || tail -n 40 "$log"
done
exit $status
