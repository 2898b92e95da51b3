#!/usr/bin/env bash
# Runs the command lines README.md shows and fails when one ends otherwise than
# the README says. The table below names every command the README shows in a
# code block or in backticks, and what is done with it: a check run here, or
# why it is not run (the set-up, test and benchmark commands take minutes and
# build). A command the README shows that the table lacks fails, and so does a
# table line the README no longer shows.
# Usage (under an X server, e.g. tests/with_xvfb.sh):
#   readme_commands_check.sh <source folder> <quillmoor-editor> [table|shots|mission]
# A part runs alone as its own test entry: "table" reads the README against the
# table and runs the quick checks, "shots" the pictures of a new map, "mission"
# the mission runs. Without one, all of it runs.
set -uo pipefail
part="${3:-}"
case "$part" in
  ""|table|shots|mission) ;;
  *) echo "FAIL: no part $part (table, shots or mission)"; exit 1 ;;
esac
root="$(cd "$1" && pwd)"
editor="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export BKN_DATA="$root/data"
export BKN_USERDIR="$work/user"
# SDL's preference folder goes here too, never into the tester's home.
export XDG_DATA_HOME="$work/xdg"
mkdir -p "$BKN_USERDIR" "$XDG_DATA_HOME" "$work/empty-data" "$work/none"
# The caches of the shipped maps' first opens, filled once per build (see
# editor/app/editor_prefs_fill.sh): the mission runs open Kessel without baking it again.
if [ "$part" != table ] && [ "$part" != shots ] && [ -f "${BKN_PREFS_CACHES:-}/filled" ]; then
  mkdir -p "$XDG_DATA_HOME/Brackenfell/Brackenfell"
  for cache in "$BKN_PREFS_CACHES"/*/; do cp -r "$cache" "$XDG_DATA_HOME/Brackenfell/Brackenfell/"; done
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
here="$(cd "$(dirname "$0")" && pwd)"

# ---- the table: README text, a tab, then "run <check>" or "not run: <why>"
table="$work/table.txt"
cat >"$table" <<'EOF'
bash scripts/run-editor.sh	run run_editor_script
new 512	run new_map_shot
bash scripts/run-editor.sh new 512 --window 1280 720 --screenshot s.png --after 1	run new_map_shot
--save	run failed_save
"Data error: ..."	run data_error
--nav	run nav_overlay
--help	not run: the editor_runs startup entry runs it
--mission <id>	run mission
--selftest	run batch_modes
--selftest-part ground|town|paint|units	not run: the gl.editor_selftest.proving.* entries run each group
--dedupe-roads	run batch_modes
--build-showcase	not run: gl.editor_runs.showcase runs it
bash scripts/test.sh	not run: the whole test command, which runs this check
.ci/run	not run: runs the test command
tests/readme_commands_check.sh	not run: this check
bash scripts/fuzz.sh 600	not run: ten minutes of fuzzing
bash scripts/check-digests.sh	not run: three builds of its own
bash scripts/matches.sh [ticks]	not run: two builds and long matches
bkn_ai_bench [ticks]	not run: a benchmark
taskset -c 2 build/bench/bkn_ai_bench	not run: a benchmark
bkn_records_bench	not run: a benchmark
taskset -c 2 build/bench/bkn_records_bench	not run: a benchmark
bkn_net_bench [ticks]	not run: a benchmark
taskset -c 2-5 build/bench/bkn_net_bench	not run: a benchmark
taskset -c 4 tests/with_xvfb.sh build/bench/bkn_net_bench --screens	not run: a benchmark
bkn_upkeep_bench	not run: a benchmark
taskset -c 2 build/bench/bkn_upkeep_bench	not run: a benchmark
bkn_audio_bench	not run: a benchmark
taskset -c 2 build/bench/bkn_audio_bench	not run: a benchmark
tests/include_chain_check.sh	not run: the test command's include_chain entry runs it
tests/fixtures/models/make_gltf_fixtures.py	not run: writes the fixtures into the source folder
bkn_terrain_bench	not run: a benchmark
--busy N	not run: a benchmark's option
--threads 2,6	not run: a benchmark's option
--repeat N	not run: a benchmark's option
bkn_nav_bench	not run: a benchmark
bkn_sim_bench	not run: a benchmark
bkn_world_bench	not run: a benchmark
bkn_render_bench [map] [frames] [--detail] [--lowest] [--others] [--empty] [--pictures folder]	not run: a benchmark
--others	not run: a benchmark's option
--empty	not run: a benchmark's option
tests/with_xvfb.sh build/bench/bkn_render_bench	not run: a benchmark
bkn_open_bench [map ...]	not run: a benchmark
tests/with_xvfb.sh build/bench/bkn_open_bench	not run: a benchmark
bkn_model_bench [samples] [map]	not run: a benchmark
tests/with_xvfb.sh build/bench/bkn_model_bench	not run: a benchmark
bkn_road_bench	not run: a benchmark
bkn_town_bench	not run: a benchmark
bkn_countryside_bench	not run: a benchmark
bkn_mission_bench	not run: a benchmark
bench/editor_shot_bench.sh build/bin/quillmoor-editor	not run: a benchmark
bkn_mission_edit_bench	not run: a benchmark
bkn_battle_bench [ticks]	not run: a benchmark
taskset -c 5 build/bench/bkn_battle_bench	not run: a benchmark
bkn_economy_bench [ticks]	not run: a benchmark
taskset -c 5 build/bench/bkn_economy_bench	not run: a benchmark
bkn_world_systems_bench	not run: a benchmark
bkn_jet_bench [ticks]	not run: a benchmark
bkn_match_bench [--ticks N] [--army N]	not run: a benchmark
bkn_effects_bench [frames] [map]	not run: a benchmark
taskset -c 2 tests/with_xvfb.sh build/bench/bkn_effects_bench	not run: a benchmark
bkn_overlay_bench [frames]	not run: a benchmark
taskset -c 2 build/bench/bkn_overlay_bench	not run: a benchmark
bkn_editor_tools_bench	not run: a benchmark
bkn_scatter_bench	not run: a benchmark
bkn_land_use_bench	not run: a benchmark
bkn_whole_map_bench	not run: a benchmark
bkn_outliner_bench	not run: a benchmark
build/bench/bkn_bench	not run: a benchmark
bkn_bench nav 2048	not run: a benchmark
bkn_nav_bench 2048	not run: a benchmark
bkn_texture_compression_bench	not run: a benchmark
taskset -c 2 build/bench/bkn_texture_compression_bench	not run: a benchmark
bkn_match_start_bench	not run: a benchmark
bkn_hud_bench [frames]	not run: a benchmark
taskset -c 2 tests/with_xvfb.sh build/bench/bkn_hud_bench	not run: a benchmark
taskset -c 0,1	not run: part of a sentence on how the times were measured
--pictures	not run: an option of a benchmark
--cold-driver-cache	not run: an option of a benchmark
--screens	not run: an option of a benchmark
EOF

# ---- the cross-check: the commands the README shows against the table
# A command: a code block line, or a backtick span that starts a program, a
# script or an editor option (folder names end in a slash and are left out).
shown="$(python3 - "$root/README.md" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
# A code block: lines indented by four after a blank line (list items go on by two).
texts, prose, previous_blank, in_code = [], [], True, False
for line in lines:
    in_code = bool(line.strip()) and line.startswith("    ") and (previous_blank or in_code)
    if in_code:
        texts.append(line.strip())
    else:
        prose.append(line.strip())
    previous_blank = not line.strip()
texts += re.findall(r"`([^`]+)`", " ".join(prose))
command = re.compile(r"^(bash |tests/|taskset |build/|bench/|scripts/|\.ci/|quillmoor-editor|new [0-9]|--[a-z]"
                     r"|bkn_[a-z_]+( |$)|[A-Za-z0-9_./-]+\.(sh|py)( |$))")
seen = set()
for text in texts:
    if command.match(text) and not text.endswith("/") and text not in seen:
        seen.add(text)
        print(text)
PY
)" || fail "the README could not be read for its commands"
if [ -z "$part" ] || [ "$part" = table ]; then
listed="$(cut -f1 "$table")"
while IFS= read -r text; do
  [ -n "$text" ] || continue
  grep -qxF -- "$text" <<<"$listed" || fail "the README shows \`$text\`, which this check's table lacks: add a check or say why it is not run"
done <<<"$shown"
while IFS=$'\t' read -r text action; do
  case "$text" in
    \"*) grep -qF -- "${text:1:${#text}-2}" "$root/README.md" || fail "the README no longer says $text: take it off the table" ;;
    *) grep -qxF -- "$text" <<<"$shown" || fail "the README no longer shows \`$text\`: take it off the table" ;;
  esac
  case "$action" in
    "run "*|"not run: "*) ;;
    *) fail "table line for \`$text\` neither runs a check nor says why not: $action" ;;
  esac
done <"$table"
fi

# ---- the checks
# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
# Runs the editor in the work folder: name of the run, then its words; sets code.
editor_run() {
  local name="$1"; shift
  (cd "$work" && "$editor" "$@" </dev/null >"$name.out" 2>"$name.err")
  code=$?
}
said() { grep -qF -- "$2" "$work/$1.out" "$work/$1.err"; }
# The run without a window: no display at all.
headless_run() {
  local name="$1"; shift
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY "$editor" "$@" </dev/null >"$name.out" 2>"$name.err")
  code=$?
}

# The script builds, then hands its words to the editor on the shipped data:
# the runs below start the built editor with those words.
check_run_editor_script() {
  local last
  last="$(grep -v '^[[:space:]]*$' "$root/scripts/run-editor.sh" | tail -n 1)"
  [ "$last" = 'exec "$build/bin/quillmoor-editor" "$@"' ] ||
    fail "scripts/run-editor.sh no longer ends by handing its words to the editor: $last"
  grep -qF 'export BKN_DATA="${BKN_DATA:-$here/data}"' "$root/scripts/run-editor.sh" ||
    fail "scripts/run-editor.sh no longer starts the editor on the shipped data folder"
}

# "writes a 1280 x 720 picture of a new map after one second and exits"
check_new_map_shot() {
  editor_run shot new 512 --window 1280 720 --screenshot s.png --after 1
  [ "$code" -eq 0 ] || fail "new 512 --screenshot exited $code: $(tail -3 "$work/shot.err")"
  said shot "Screenshot s.png: saved" || fail "new 512 --screenshot said no 'Screenshot s.png: saved'"
  if [ -f "$work/s.png" ]; then
    local size
    size="$(png_size "$work/s.png")"
    [ "$size" = "1280 x 720" ] || fail "s.png is $size, not 1280 x 720"
  else
    fail "new 512 --screenshot wrote no s.png"
  fi
}

# "(1 when the picture could not be written, as after a failed --save)": a user
# folder that is a file has no room for a map; the picture is still written, and
# is the plain new map the other pictures are told from.
check_failed_save() {
  : >"$work/user-file"
  BKN_USERDIR="$work/user-file" editor_run save new 256 --save --window 640 480 --screenshot plain.png --after 0
  [ "$code" -eq 1 ] || fail "a failed --save exited $code"
  said save "--save: the map was not saved" || fail "a failed --save said nothing: $(tail -3 "$work/save.err")"
  [ -f "$work/plain.png" ] || fail "the run with a failed --save wrote no picture"
  editor_run unwritable new 256 --window 640 480 --screenshot none/missing/x.png --after 0
  [ "$code" -eq 1 ] || fail "a picture that could not be written exited $code"
  said unwritable "Screenshot none/missing/x.png: FAILED" || fail "an unwritable picture said no FAILED line"
}

# "printed as "Data error: ..." and exits 1 without a window when the run is
# scripted or has no display"
check_data_error() {
  BKN_DATA="$work/empty-data" headless_run data1 new 256
  [ "$code" -eq 1 ] || fail "a data error without a display exited $code"
  grep -q '^Data error: ' "$work/data1.err" || fail "a data error without a display said: $(head -3 "$work/data1.err")"
  BKN_DATA="$work/empty-data" editor_run data2 new 256 --window 640 480 --screenshot data.png --after 0
  [ "$code" -eq 1 ] || fail "a scripted run with a data error exited $code"
  grep -q '^Data error: ' "$work/data2.err" || fail "a scripted data error said: $(head -3 "$work/data2.err")"
  [ -e "$work/data.png" ] && fail "a scripted run with a data error drew a picture"
}

# "`--nav` starts with the passability overlay shown": another picture than the plain map's.
check_nav_overlay() {
  editor_run nav new 256 --nav --window 640 480 --screenshot nav.png --after 0
  [ "$code" -eq 0 ] || fail "--nav exited $code: $(tail -3 "$work/nav.err")"
  [ -f "$work/nav.png" ] || fail "--nav wrote no picture"
  [ -f "$work/nav.png" ] && [ -f "$work/plain.png" ] && cmp -s "$work/nav.png" "$work/plain.png" &&
    fail "--nav drew the same picture as the plain map"
}

# "`--mission <id>` opens that mission of the map in the Mission window": two
# missions of one map give two pictures.
check_mission() {
  local id
  for id in LastStand RailConvoy; do
    editor_run "mission-$id" kessel --mission "$id" --window 640 480 --screenshot "$id.png" --after 0
    [ "$code" -eq 0 ] || fail "kessel --mission $id exited $code: $(tail -3 "$work/mission-$id.err")"
    said "mission-$id" "not available" && fail "kessel --mission $id said it is not available"
    [ -f "$work/$id.png" ] || fail "kessel --mission $id wrote no picture"
  done
  [ -f "$work/LastStand.png" ] && [ -f "$work/RailConvoy.png" ] && cmp -s "$work/LastStand.png" "$work/RailConvoy.png" &&
    fail "--mission LastStand and --mission RailConvoy drew the same picture"
}

# "The batch modes `--selftest`, `--dedupe-roads` and `--build-showcase` are not
# available yet and exit 1."
check_batch_modes() {
  # The stacked-roads mode on a map that is not there: nothing saved, exit 1.
  editor_run batch-dedupe Nosuchmap --dedupe-roads --window 640 480
  [ "$code" -eq 1 ] || fail "--dedupe-roads Nosuchmap exited $code"
  said batch-dedupe "Remove stacked roads: 0 of 0 taken off, NOT saved" ||
    fail "--dedupe-roads Nosuchmap said: $(tail -3 "$work/batch-dedupe.err")"
  # Every mode runs now; without a display none gets as far as its work.
  local mode
  for mode in --selftest --dedupe-roads; do
    headless_run "batch$mode" "$mode"
    [ "$code" -eq 1 ] || fail "$mode without a display exited $code"
    said "batch$mode" "not available yet" && fail "$mode said: $(tail -3 "$work/batch$mode.err")"
  done
}

# The part a check belongs to. The --nav picture is told from the failed save's
# plain one, so the two go together.
part_of() {
  case "$1" in
    new_map_shot|failed_save|nav_overlay) echo shots ;;
    mission) echo mission ;;
    *) echo table ;;
  esac
}

# Each check once, in the table's order.
done_checks=" "
ran=0
not_run=0
while IFS=$'\t' read -r text action; do
  case "$action" in
    "run "*)
      check="${action#run }"
      case "$done_checks" in *" $check "*) continue ;; esac
      [ -z "$part" ] || [ "$(part_of "$check")" = "$part" ] || continue
      done_checks="$done_checks$check "
      if declare -F "check_$check" >/dev/null; then
        "check_$check"
        ran=$((ran + 1))
      else
        fail "table line for \`$text\` names no check $check"
      fi
      ;;
    *) not_run=$((not_run + 1)) ;;
  esac
done <"$table"

echo "README commands: $ran checks run, $not_run commands not run (each says why)"
[ "$failures" -eq 0 ] && echo "README commands: all passed"
exit $((failures > 0))
