#!/usr/bin/env bash
# Seconds from start to exit of the editor's scripted screenshot of Proving at
# 1280 x 720, each run in a fresh preference folder: without a settings file,
# with a one-line one, and with a file that names every value of each preset.
# Runs under the tests' Xvfb (llvmpipe there). Prints one row per case: the
# median and every run's seconds, and whether each run saved its picture.
# Usage: editor_shot_bench.sh <quillmoor-editor> [runs per case, 3] [seconds allowed a run, 300]
set -uo pipefail
editor="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
runs="${2:-3}"
limit="${3:-300}"
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A file naming all five preset values: the graphics are settled, no preset is chosen for the GPU.
preset_file() { printf '[Settings]\nGraphics = %s\nGrass = %s\nRenderScale = %s\nAntialiasing = %s\nShadows = %s\n' "$@"; }

names=("no file" "one line" "section, one line" "Lowest" "Low" "Medium" "High")
files=(
  ""
  "Volume = 0.5"
  "$(printf '[Settings]\nVolume = 0.5')"
  "$(preset_file low no 50 off off)"
  "$(preset_file low no 75 off low)"
  "$(preset_file low yes 100 2x medium)"
  "$(preset_file high yes 100 4x high)"
)

printf '%-18s %8s  %s\n' "case" "median" "runs (s)"
for i in "${!names[@]}"; do
  times=()
  saved=0
  for run in $(seq 1 "$runs"); do
    dir="$work/$i-$run"
    mkdir -p "$dir/xdg/Brackenfell/Brackenfell" "$dir/user"
    [ $i -gt 0 ] && printf '%s\n' "${files[$i]}" >"$dir/xdg/Brackenfell/Brackenfell/settings.ini"
    start=$(date +%s.%N)
    (cd "$dir" && BKN_USERDIR="$dir/user" XDG_DATA_HOME="$dir/xdg" \
      "$here/tests/with_xvfb.sh" timeout -s KILL "$limit" "$editor" proving --window 1280 720 --screenshot x.png \
      --after 0 >out.txt 2>err.txt)
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')")
    grep -q "Screenshot x.png: saved" "$dir/out.txt" "$dir/err.txt" && saved=$((saved + 1))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '%-18s %8s  %s  (%d of %d saved)\n' "${names[$i]}" "$median" "${times[*]}" "$saved" "$runs"
done
