#!/usr/bin/env bash
# Runs the editor program as scripts do (under the Xvfb the caller started) and
# checks exit codes, log lines and the screenshots it writes.
# Usage: editor_run_check.sh <quillmoor-editor> [group]
# Groups (each its own ctest entry, so that they run side by side): shots,
# shots-shipped, brushes, saves, errors, view, view-river, test-play, test-play-game, placing,
# measure, land, land-ramp, land-zone, whole-map, check, status, mission, texcache, dedupe,
# dedupe-fail, startup, startup-layout, startup-full-disk, showcase, showcase-no-pillbox; without
# one, all of them.
set -uo pipefail
editor="$1"
group="${2:-all}"
runs() { [ "$group" = all ] || [ "$group" = "$1" ]; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export BKN_USERDIR="$work/user"
# SDL's preference folder goes here too, never into the tester's home.
export XDG_DATA_HOME="$work/xdg"
mkdir -p "$BKN_USERDIR" "$XDG_DATA_HOME" "$work/empty-data"
# The caches of the shipped maps' first opens, filled once per build (BKN_PREFS_CACHES,
# see editor_prefs_fill.sh): a group that checks what an open shows, not the first
# open itself, then opens them without baking them again.
warm_prefs() {
  [ -f "${BKN_PREFS_CACHES:-}/filled" ] || return 0
  mkdir -p "$XDG_DATA_HOME/Brackenfell/Brackenfell"
  local cache
  for cache in "$BKN_PREFS_CACHES"/*/; do cp -r "$cache" "$XDG_DATA_HOME/Brackenfell/Brackenfell/"; done
}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

if runs shots; then
# A screenshot of a new map (the smallest: its size is not what is checked).
(cd "$work" && "$editor" new 256 --window 1280 720 --screenshot s.png --after 0 >out.txt 2>err.txt)
code=$?
[ "$code" -eq 0 ] || fail "new map screenshot exited $code: $(tail -5 "$work/err.txt")"
grep -q "Screenshot s.png: saved" "$work/out.txt" "$work/err.txt" || fail "no 'Screenshot s.png: saved' line"
[ -f "$work/s.png" ] || fail "no s.png"
[ -f "$work/s.png" ] && { size="$(png_size "$work/s.png")"; [ "$size" = "1280 x 720" ] || fail "s.png is $size"; }
[ -e "$work/s.png.tmp" ] && fail "s.png.tmp left behind"
[ -n "$(find "$work" -name editor_layout.ini)" ] && fail "screenshot mode wrote the layout file"

# With no map named, the start screen comes up over a new map; a named map gets none.
(cd "$work" && "$editor" --window 640 480 --screenshot start.png --after 0 >out7.txt 2>err7.txt)
code=$?
[ "$code" -eq 0 ] || fail "a run without a map exited $code"
grep -q "Map editor: the start screen is open" "$work/out7.txt" "$work/err7.txt" || fail "no start screen without a map"
grep -q "the start screen is open" "$work/out.txt" "$work/err.txt" && fail "the start screen came up over 'new 256'"
fi

if runs shots-shipped; then
warm_prefs
# A shipped map gives another picture than a new map.
[ -f "$work/s.png" ] || (cd "$work" && "$editor" new 256 --window 1280 720 --screenshot s.png --after 0 >out.txt 2>err.txt)
(cd "$work" && "$editor" proving --window 1280 720 --screenshot p.png --after 0 >out5.txt 2>err5.txt)
code=$?
[ "$code" -eq 0 ] || fail "shipped map screenshot exited $code"
[ -f "$work/p.png" ] || fail "no p.png"
[ -f "$work/p.png" ] && [ -f "$work/s.png" ] && cmp -s "$work/p.png" "$work/s.png" && fail "proving looks like a new map"
fi

here="$(cd "$(dirname "$0")" && pwd)"

# A run that several groups compare against is made by one group and handed to the
# others of the same test run through BKN_RUNS_SHARED (ctest starts them after it):
# its folder in the work folder, with its log.
shared="${BKN_RUNS_SHARED:-}"
share_clear() { [ -z "$shared" ] || rm -rf "${shared:?}/$1"; }
share_out() {  # name
  [ -n "$shared" ] && [ -d "$work/$1" ] || return 0
  mkdir -p "$shared/$1.new" && cp -r "$work/$1" "$work/$1.out" "$work/$1.err" "$shared/$1.new/" &&
    mv "$shared/$1.new" "$shared/$1"
}
share_in() {  # name; fails when no group has made it
  [ -n "$shared" ] && [ -d "$shared/$1/$1" ] && cp -r "$shared/$1/." "$work/"
}

# Scripted edits saved into the user folder: each run has a user folder of its own,
# and each saved picture differs from the flat map's only where the edit went.
# The smallest new map holds every edit checked here.
scripted_save() {  # name, then the editor's words after "new 256"
  local name="$1"; shift
  [ -d "$work/$name" ] && return  # made already by another group of this run
  share_in "$name" && return
  mkdir -p "$work/$name"
  (cd "$work" && BKN_USERDIR="$work/$name" "$editor" new 256 "$@" --save --window 640 480 \
     --screenshot "$name.png" --after 0 >"$name.out" 2>"$name.err")
  local code=$?
  [ "$code" -eq 0 ] || fail "new 256 $* --save exited $code: $(tail -3 "$work/$name.out")"
  [ -f "$work/$name/maps/custom/height.png" ] || fail "new 256 $* --save wrote no map folder"
}
# The box of vertices in which a saved picture differs from the flat map's, within limits.
changed_within() {  # name, picture, x0 y0 x1 y1 (vertices)
  local box
  box="$(python3 "$here/png_difference.py" "$work/flat/maps/custom/$2" "$work/$1/maps/custom/$2")"
  read -r bx0 by0 bx1 by1 <<<"$box"
  if [ "$box" = "none" ] || [ "$box" = "size" ] || [ "$bx0" -lt "$3" ] || [ "$by0" -lt "$4" ] ||
     [ "$bx1" -gt "$5" ] || [ "$by1" -gt "$6" ]; then
    fail "$1: $2 differs in $box, expected within $3 $4 $5 $6"
  fi
}

if runs brushes; then
share_clear flat
scripted_save flat
share_out flat
scripted_save mud --brush Mud 100 100 20
scripted_save track --brush-line Track 40 40 200 40 10
if command -v python3 >/dev/null; then
  # 2 m cells: the point (100, 100) is vertex (50, 50); a 20 m brush reaches 10 vertices.
  changed_within mud paint.png 38 38 62 62
  changed_within track paint.png 13 13 107 27
fi
fi

if runs saves; then
scripted_save flat
scripted_save raised --raise 128 128 60
if command -v python3 >/dev/null; then
  # 2 m cells: the point (128, 128) is vertex (64, 64); a 60 m brush reaches 30 vertices.
  changed_within raised height.png 32 32 96 96
fi

# The saved map opens again by its id with the edit in place: saved once more
# unchanged, its height picture is the one the edit wrote.
cp -r "$work/raised/maps/custom" "$work/raised-first"
(cd "$work" && BKN_USERDIR="$work/raised" "$editor" custom --save --window 640 480 \
   --screenshot reopened.png --after 0 >reopen.out 2>reopen.err)
code=$?
[ "$code" -eq 0 ] || fail "reopening the saved map exited $code: $(tail -3 "$work/reopen.out")"
grep -q "no map 'custom'" "$work/reopen.out" "$work/reopen.err" && fail "the saved map was not found again"
if command -v python3 >/dev/null; then
  box="$(python3 "$here/png_difference.py" "$work/raised-first/height.png" "$work/raised/maps/custom/height.png")"
  [ "$box" = "none" ] || fail "the reopened map's heights differ from the saved edit in $box"
  box="$(python3 "$here/png_difference.py" "$work/flat/maps/custom/height.png" "$work/raised/maps/custom/height.png")"
  [ "$box" = "none" ] && fail "the reopened map lost the raised ground"
fi

# A user's map that the start-up leaves out (garbage after its map.ini, a damaged
# height picture) is not written over by the new map of the same name that opens
# instead: that one saves under a free id.
mkdir -p "$work/damaged/maps"
cp -r "$work/raised-first" "$work/damaged/maps/custom"
printf '@@@ not a line of a map\n' >>"$work/damaged/maps/custom/map.ini"
head -c 40 "$work/raised-first/height.png" >"$work/damaged/maps/custom/height.png"
cp -r "$work/damaged/maps/custom" "$work/damaged-first"
(cd "$work" && BKN_USERDIR="$work/damaged" "$editor" custom --raise 100 100 20 --save --window 640 480 \
   --screenshot damaged.png --after 0 >damaged.out 2>damaged.err)
code=$?
[ "$code" -eq 0 ] || fail "saving over a left-out map's name exited $code: $(tail -3 "$work/damaged.out")"
diff -r "$work/damaged-first" "$work/damaged/maps/custom" >/dev/null || fail "the left-out map's folder was changed"
[ -f "$work/damaged/maps/customedit/map.ini" ] || fail "the new map was not saved as customedit"

fi

if runs errors; then
# A save that cannot be written ends the run with 1 once the shot is taken.
touch "$work/a-file"
(cd "$work" && BKN_USERDIR="$work/a-file/user" "$editor" new 512 --save --window 640 480 \
   --screenshot unsaved.png --after 0 >out6.txt 2>err6.txt)
code=$?
[ "$code" -eq 1 ] || fail "a failed --save exited $code"
grep -q -- "--save: the map was not saved: Save failed: can't create $work/a-file/user/maps/custom: " \
  "$work/out6.txt" "$work/err6.txt" || fail "no '--save: the map was not saved: ' line with the reason"
[ -f "$work/unsaved.png" ] || fail "the shot after a failed save was not taken"

# A screenshot into a folder that does not exist.
(cd "$work" && "$editor" new 512 --window 640 480 --screenshot missing/s.png --after 0 >out2.txt 2>err2.txt)
code=$?
[ "$code" -eq 1 ] || fail "screenshot into a missing folder exited $code"
grep -q "Screenshot missing/s.png: FAILED" "$work/out2.txt" "$work/err2.txt" || fail "no FAILED line"
[ -e "$work/missing" ] && fail "the missing folder was made"

# No data: the error on standard error, exit 1, no window.
(cd "$work" && BKN_DATA="$work/empty-data" "$editor" --screenshot s3.png >out3.txt 2>err3.txt)
code=$?
[ "$code" -eq 1 ] || fail "an empty data folder exited $code"
grep -q "^Data error: " "$work/err3.txt" || fail "no 'Data error: ' line: $(cat "$work/err3.txt")"
[ -e "$work/s3.png" ] && fail "a screenshot was written without data"

# A shipped mission with a Do line naming no area: the load stops at that
# line, and standard error has its whole message after "Data error: ".
cp -r "$here/../../../data" "$work/broken-data"
mission="$work/broken-data/missions/laststand.ini"
lines="$(wc -l <"$mission")"
printf '\n[Trigger Broken]\nWhen = Time 10\nDo = Flare Nowhere\n' >>"$mission"
expected="Data error: laststand.ini:$((lines + 4)) [Trigger Broken] Do = Flare Nowhere: no Area Nowhere in this mission (areas are listed in [Mission] before its triggers)"
(cd "$work" && BKN_DATA="$work/broken-data" "$editor" --screenshot s8.png >out8.txt 2>err8.txt)
code=$?
[ "$code" -eq 1 ] || fail "a broken mission exited $code"
grep -qxF "$expected" "$work/err8.txt" || fail "a broken mission said: $(cat "$work/err8.txt")"
[ -e "$work/s8.png" ] && fail "a screenshot was written with a broken mission"

fi

if runs view; then
# A raised hill on a new map, seen from above: with --nav the passability
# overlay marks its steep sides red, without it nothing on the map is red.
hill=(new 256 --raise 128 128 25 --look 128 128 120 45 --window 640 480 --after 0)
(cd "$work" && "$editor" "${hill[@]}" --screenshot plain.png >plain.out 2>plain.err)
code=$?
[ "$code" -eq 0 ] || fail "the hill without --nav exited $code: $(tail -3 "$work/plain.err")"
(cd "$work" && "$editor" "${hill[@]}" --nav --screenshot nav.png >nav.out 2>nav.err)
code=$?
[ "$code" -eq 0 ] || fail "the hill with --nav exited $code: $(tail -3 "$work/nav.err")"
grep -q -- "--nav: " "$work/nav.out" "$work/nav.err" && fail "--nav said: $(grep -h -- '--nav: ' "$work"/nav.*)"
if command -v python3 >/dev/null && [ -f "$work/plain.png" ] && [ -f "$work/nav.png" ]; then
  plain_red="$(python3 "$here/png_red_pixels.py" "$work/plain.png")"
  nav_red="$(python3 "$here/png_red_pixels.py" "$work/nav.png")"
  # About 10000 of the 307200 pixels show the hill's steep sides.
  [ "$plain_red" -lt 1000 ] || fail "$plain_red red pixels without the overlay"
  [ "$nav_red" -gt 4000 ] || fail "only $nav_red red pixels with the overlay"
fi

fi

if runs view-river; then
warm_prefs
# The shipped map's river where a railway embankment runs beside it: with --nav
# the water turns plainly blue and the embankment's steep sides red.
river=(proving --look 318 200 200 0 --window 640 480 --after 0)
(cd "$work" && "$editor" "${river[@]}" --screenshot river-plain.png >river-plain.out 2>river-plain.err)
code=$?
[ "$code" -eq 0 ] || fail "proving without --nav exited $code: $(tail -3 "$work/river-plain.err")"
(cd "$work" && "$editor" "${river[@]}" --nav --screenshot river-nav.png >river-nav.out 2>river-nav.err)
code=$?
[ "$code" -eq 0 ] || fail "proving with --nav exited $code: $(tail -3 "$work/river-nav.err")"
if command -v python3 >/dev/null && [ -f "$work/river-plain.png" ] && [ -f "$work/river-nav.png" ]; then
  # Blue-ish and red-ish pixels of each picture, and the pixels the overlay changed.
  read -r plain_blue plain_red nav_blue nav_red changed <<<"$(python3 - "$here" "$work/river-plain.png" \
      "$work/river-nav.png" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from png_difference import read_png

def tints(rows, width, step):
    blue = red = 0
    for row in rows:
        for x in range(width):
            r, g, b = row[x * step], row[x * step + 1], row[x * step + 2]
            if b >= r + 40 and b >= g + 5:
                blue += 1
            elif r >= g + 40 and r >= b + 40:
                red += 1
    return blue, red

width, height, step, plain = read_png(sys.argv[2])
_, _, nav_step, nav = read_png(sys.argv[3])
changed = sum(1 for y in range(height) for x in range(width)
              if max(abs(plain[y][x * step + k] - nav[y][x * nav_step + k]) for k in range(3)) > 12)
print(*tints(plain, width, step), *tints(nav, width, nav_step), changed)
EOF
)"
  # About 9700 blue and 1500 red pixels with the overlay, under a hundred and a few hundred without.
  [ "${changed:-0}" -gt 10000 ] || fail "--nav changed only ${changed:-0} pixels of proving's river"
  [ "${nav_blue:-0}" -gt $((${plain_blue:-0} + 4000)) ] ||
    fail "proving's river: ${nav_blue:-0} blue pixels with --nav, ${plain_blue:-0} without"
  [ "${nav_red:-0}" -gt $((${plain_red:-0} + 600)) ] ||
    fail "proving's embankment: ${nav_red:-0} red pixels with --nav, ${plain_red:-0} without"
fi
fi

# Test play from the File menu: clicks on File, Test play and "You against the AI"
# (the default font's places). Without a game beside the editor the start fails
# and says why; with one it gets the map and the options.
# Replayed clicks count frames, not seconds: each comes once the frames after the
# one before it have shown what that one opened, and the screenshot waits for the last.
# The menus sit at the window's top left: a small window draws them cheaply.
test_play_clicks=(--click 18 10 0 --click 40 136 0 --click 300 136 0 --screenshot tp.png --after 0)
if runs test-play; then
mkdir -p "$work/tp-user"
(cd "$work" && BKN_USERDIR="$work/tp-user" "$editor" new 256 --window 640 480 "${test_play_clicks[@]}" \
   >tp-out.txt 2>tp-err.txt)
grep -q "Map editor: test play failed: posix_spawn() failed: No such file or directory" \
  "$work/tp-out.txt" "$work/tp-err.txt" || fail "test play without a game: $(grep -h 'test play' "$work"/tp-*.txt)"
fi

if runs test-play-game; then
mkdir -p "$work/beside" "$work/tp-user2"
cp "$editor" "$work/beside/quillmoor-editor"
# The stand-in game writes its words into a pipe, which the check reads once the
# editor has gone: the read ends when the game does. It is only opened when a game
# was started (the start line), so a missing game never leaves the read waiting.
mkfifo "$work/beside/args"
printf '#!/bin/sh\necho "$@" >"$(dirname "$0")/args"\n' >"$work/beside/Quillmoor"
chmod +x "$work/beside/Quillmoor"
(cd "$work" && BKN_DATA="$here/../../../data" BKN_USERDIR="$work/tp-user2" "$work/beside/quillmoor-editor" new 256 \
   --window 640 480 "${test_play_clicks[@]}" >tp-out2.txt 2>tp-err2.txt)
args=""
grep -h "Map editor: test play " "$work/tp-out2.txt" "$work/tp-err2.txt" | grep -qv "test play failed:" &&
  args="$(cat "$work/beside/args")"
[ "$args" = "--map Custom --players 2" ] || fail "test play gave the game: '$args'"
grep -q "Map editor: test play Custom  --players 2 " "$work/tp-out2.txt" "$work/tp-err2.txt" ||
  fail "no 'test play Custom' line"
fi

if runs placing; then
# A supply cache placed with a click on the 3-D view, looking straight down at
# (300, 300) of a map that holds the view (its size is not what is checked), then saved with clicks on File and Save; the log names the ground
# point under the click. Each click waits for the frames after the one before it,
# and the shot for the frames after the last, when the save is done. A small window
# draws those frames cheaply.
mkdir -p "$work/cache-user"
(cd "$work" && BKN_USERDIR="$work/cache-user" "$editor" new 512 --window 640 480 --look 300 300 120 0 --tilt 60 \
   --tool "Supply cache" --click 320 200 0 --click 18 10 0 --click 26 77 0 --screenshot cache.png --after 0 \
   >cache.out 2>cache.err)
code=$?
[ "$code" -eq 0 ] || fail "the supply cache run exited $code: $(tail -3 "$work/cache.err")"
grep -q "not available yet" "$work/cache.out" "$work/cache.err" &&
  fail "the supply cache run said: $(grep -h 'not available yet' "$work"/cache.*)"
ini="$work/cache-user/maps/custom/map.ini"
ground="$(grep -h -o 'on the ground at [-0-9.]* [-0-9.]*' "$work/cache.out" "$work/cache.err" | head -1)"
# The same new map saved without the click: its generated caches are the ones already there.
mkdir -p "$work/nocache-user"
(cd "$work" && BKN_USERDIR="$work/nocache-user" "$editor" new 512 --save --window 640 480 --screenshot nocache.png \
   --after 0 >nocache.out 2>nocache.err)
before="$(grep -c '^Cache ' "$work/nocache-user/maps/custom/map.ini" 2>/dev/null)"
if [ ! -f "$ini" ]; then
  fail "the supply cache run saved no map.ini"
elif [ -z "$ground" ]; then
  fail "the supply cache run's click was not on the ground"
else
  read -r _ _ _ _ gx gz <<<"$ground"
  caches="$(grep -c '^Cache ' "$ini")"
  [ "$caches" -eq $((before + 1)) ] || fail "map.ini holds $caches Cache lines, the new map $before"
  # Exactly one Cache line stands within 2 m of the click, with the chosen 10000 supplies.
  near="$(grep '^Cache ' "$ini" | tr -s ' =' '  ' | awk -v c="$gx" -v d="$gz" '($2-c)^2 + ($3-d)^2 <= 4 { print $4 }')"
  [ "$near" = 10000 ] || fail "the Cache lines within 2 m of the click's ground point $gx $gz hold '$near', not one of 10000"
fi

fi

if runs measure; then
# The Measure tool's line, rings and dots show in the picture (on the smallest
# map that holds the measured line).
look=(new 512 --look 250 100 300 0 --tilt 60 --window 1280 720 --after 0)
(cd "$work" && "$editor" "${look[@]}" --screenshot unmeasured.png >m0.out 2>m0.err)
code=$?
[ "$code" -eq 0 ] || fail "the run without --measure exited $code"
(cd "$work" && "$editor" "${look[@]}" --measure 100 100 400 100 --screenshot measured.png >m1.out 2>m1.err)
code=$?
[ "$code" -eq 0 ] || fail "the run with --measure exited $code"
grep -q -- "--measure: not available yet" "$work/m1.out" "$work/m1.err" && fail "--measure is not available"
[ -f "$work/measured.png" ] && [ -f "$work/unmeasured.png" ] && cmp -s "$work/measured.png" "$work/unmeasured.png" &&
  fail "--measure drew nothing"
fi

# Land shapes from the command line: a lowered hollow with a lake in it, a town
# area, a river and a ramp, saved; the saved map opens again with them. The ramp's
# and the town area's comparisons are groups of their own (land-ramp, land-zone),
# each with its own full run.
land_run() {  # name, then the words left out of the full line
  local name="$1"; shift
  local words=(new 512 --raise 350 150 -40 --zone 50 50 200 50 200 200 50 200 --river 300 10 320 500
               --ramp 400 400 430 430 --lake 350 150 --save --window 640 480 --screenshot "$name.png" --after 0)
  local left
  for left in "$@"; do
    local kept=() i=0
    while [ $i -lt ${#words[@]} ]; do
      if [ "${words[$i]}" = "$left" ]; then
        i=$((i + 1))
        while [ $i -lt ${#words[@]} ] && [[ "${words[$i]}" != --* ]]; do i=$((i + 1)); done
      else
        kept+=("${words[$i]}"); i=$((i + 1))
      fi
    done
    words=("${kept[@]}")
  done
  mkdir -p "$work/$name"
  (cd "$work" && BKN_USERDIR="$work/$name" "$editor" "${words[@]}" >"$name.out" 2>"$name.err")
  local code=$?
  [ "$code" -eq 0 ] || fail "the $name run exited $code: $(tail -3 "$work/$name.err")"
}
land_ini="$work/land/maps/custom/map.ini"
# The full run, once a run of the script.
land_once() { [ -d "$work/land" ] || share_in land || land_run land; }

if runs land; then
share_clear land
land_once
share_out land
ini="$land_ini"
if [ ! -f "$ini" ]; then
  fail "the land run saved no map.ini"
else
  [ "$(grep -c '^River ' "$ini")" -eq 1 ] || fail "map.ini holds $(grep -c '^River ' "$ini") River lines"
  [ "$(grep -c '^Lake ' "$ini")" -eq 1 ] || fail "map.ini holds $(grep -c '^Lake ' "$ini") Lake lines"
  grep -q '^Lake  *= 350 150 ' "$ini" || fail "no Lake line at (350, 150): $(grep -h '^Lake ' "$ini")"
  for option in --river --ramp --lake; do
    grep -q -- "$option: not available yet" "$work/land.out" "$work/land.err" && fail "$option is not available"
  done
  # Opened again and saved unchanged: the same lines and the same heights.
  cp -r "$work/land/maps/custom" "$work/land-first"
  (cd "$work" && BKN_USERDIR="$work/land" "$editor" custom --save --window 640 480 \
     --screenshot land-again.png --after 0 >land-again.out 2>land-again.err)
  code=$?
  [ "$code" -eq 0 ] || fail "reopening the land map exited $code: $(tail -3 "$work/land-again.err")"
  for line in River Lake; do
    [ "$(grep "^$line " "$work/land-first/map.ini")" = "$(grep "^$line " "$ini")" ] ||
      fail "the reopened map's $line lines differ"
  done
  cmp -s "$work/land-first/height.png" "$work/land/maps/custom/height.png" ||
    fail "the reopened map's heights differ from the saved ones"
fi
fi

if runs land-ramp && command -v python3 >/dev/null; then
land_once
# The ramp alone: against the same run without it, the heights differ at most round
# (400, 400)..(430, 430), grown by its half width and sides (14 m): vertices 193..222.
# (On the new map's level ground the even slope between its ends is level too.)
land_run noramp --ramp
box="$(python3 "$here/png_difference.py" "$work/noramp/maps/custom/height.png" "$work/land/maps/custom/height.png")"
read -r bx0 by0 bx1 by1 <<<"$box"
if [ "$box" = "none" ]; then
  :
elif [ "$box" = "size" ] || [ "$bx0" -lt 193 ] || [ "$by0" -lt 193 ] ||
   [ "$bx1" -gt 222 ] || [ "$by1" -gt 222 ]; then
  fail "the ramp changed the heights in $box, expected within 193 193 222 222"
fi
fi

if runs land-zone && command -v python3 >/dev/null; then
land_once
# The town area comes from the land use tools: while --zone is not available it is not checked.
if ! grep -q -- "--zone: not available yet" "$work/land.out" "$work/land.err"; then
  land_run nozone --zone
  box="$(python3 "$here/png_difference.py" "$work/nozone/maps/custom/paint2.png" "$work/land/maps/custom/paint2.png")"
  read -r bx0 by0 bx1 by1 <<<"$box"
  if [ "$box" = "none" ] || [ "$box" = "size" ] || [ "$bx0" -lt 25 ] || [ "$by0" -lt 25 ] ||
     [ "$bx1" -gt 100 ] || [ "$by1" -gt 100 ]; then
    fail "the land use changed in $box, expected within 25 25 100 100"
  fi
fi
fi

if runs whole-map; then
# A raised hill west of the middle, mirrored west onto east and saved: the heights read
# the same from either side, the second start is the first's image with a team of its
# own, and the saved map opens again. The mirror works alike on any size: a small map.
mkdir -p "$work/mirror"
(cd "$work" && BKN_USERDIR="$work/mirror" "$editor" new 512 --raise 120 250 60 --mirror 0 --save \
   --window 640 480 --screenshot mirror.png --after 0 >mirror.out 2>mirror.err)
code=$?
[ "$code" -eq 0 ] || fail "the mirror run exited $code: $(tail -3 "$work/mirror.err")"
grep -q -- "--mirror: not available yet" "$work/mirror.out" "$work/mirror.err" && fail "--mirror is not available"
# The countryside is built once for the command line's edits, after the last of them.
builds="$(cat "$work/mirror.out" "$work/mirror.err" | grep -c '^Farmland: ')"
[ "$builds" -eq 1 ] || fail "the mirror run built the countryside $builds times, not once"
ini="$work/mirror/maps/custom/map.ini"
if [ ! -f "$ini" ]; then
  fail "the mirror run saved no map.ini"
else
  starts="$(grep '^Start ' "$ini" | sed 's/^Start *= *//' | tr '\n' ';')"
  [ "$starts" = "84 84;428 84;" ] || fail "the mirrored starts are '$starts', expected 84 84 and 428 84"
  grep -q '^Teams *= *12\b' "$ini" || fail "no 'Teams = 12' line: $(grep -h '^Teams' "$ini")"
  if command -v python3 >/dev/null; then
    sides="$(python3 "$here/png_mirror_columns.py" "$work/mirror/maps/custom/height.png")"
    [ "$sides" = "mirrored" ] || fail "the saved heights are not mirrored: $sides"
  fi
  (cd "$work" && BKN_USERDIR="$work/mirror" "$editor" custom --window 640 480 \
     --screenshot mirror-again.png --after 0 >mirror-again.out 2>mirror-again.err)
  code=$?
  [ "$code" -eq 0 ] || fail "reopening the mirrored map exited $code: $(tail -3 "$work/mirror-again.err")"
  [ -f "$work/mirror-again.png" ] || fail "the reopened mirrored map gave no screenshot"
fi
fi

if runs check; then
# The mirrored hill with --check: the Map check window stands over the view with its
# sentences in green (nothing found) or orange (findings); the same run without
# --check shows neither colour. The window stands there from the first frame.
check_line=(new 512 --raise 120 250 60 --mirror 0 --save)
for name in check nocheck; do
  mkdir -p "$work/$name-user"
  words=("${check_line[@]}")
  [ "$name" = check ] && words+=(--check)
  (cd "$work" && BKN_USERDIR="$work/$name-user" "$editor" "${words[@]}" --window 640 480 --screenshot "$name.png" --after 0 \
     >"$name.out" 2>"$name.err")
  code=$?
  [ "$code" -eq 0 ] || fail "the $name run exited $code: $(tail -3 "$work/$name.err")"
  [ -f "$work/$name.png" ] || fail "the $name run gave no screenshot"
done
grep -q -- "--check: not available yet" "$work/check.out" "$work/check.err" && fail "--check is not available"
if command -v python3 >/dev/null && [ -f "$work/check.png" ] && [ -f "$work/nocheck.png" ]; then
  # Counted outside the status line's rows: the save's green line stands in both pictures.
  text_colours=(140,242,115 242,179,64)
  read -r _ with <<<"$(python3 "$here/png_colour_pixels.py" "$work/check.png" --rows 46 72 "${text_colours[@]}")"
  read -r _ without <<<"$(python3 "$here/png_colour_pixels.py" "$work/nocheck.png" --rows 46 72 "${text_colours[@]}")"
  [ "$with" -gt $((without + 100)) ] || fail "no Map check window: $with text pixels with --check, $without without"
fi
fi

if runs status; then
warm_prefs
# A refused edit's status line in the default layout: Kessel is not square, so
# turning its quarters onto each other is refused; the refusal's orange-red
# text stands once, centred near the top of the picture, over the view with no
# panel on it. The same map without the edit shows none. The picture is taken
# on the first frame, well within the line's two seconds however slow frames are.
for name in refused plain; do
  words=(kessel --window 1280 720)
  [ "$name" = refused ] && words+=(--mirror 4)
  (cd "$work" && BKN_USERDIR="$work/$name-user" "$editor" "${words[@]}" --screenshot "$name.png" --after 0 \
     >"$name.out" 2>"$name.err")
  code=$?
  [ "$code" -eq 0 ] || fail "the $name run exited $code: $(tail -3 "$work/$name.err")"
  [ -f "$work/$name.png" ] || fail "the $name run gave no screenshot"
done
if command -v python3 >/dev/null && [ -f "$work/refused.png" ] && [ -f "$work/plain.png" ]; then
  # The status line's text is 17.5 px tall from y 50.
  read -r refused_in refused_out <<<"$(python3 "$here/png_colour_pixels.py" "$work/refused.png" --rows 48 70 255,115,89)"
  read -r plain_in plain_out <<<"$(python3 "$here/png_colour_pixels.py" "$work/plain.png" --rows 48 70 255,115,89)"
  [ "$refused_in" -gt $((plain_in + 150)) ] ||
    fail "no refusal on the status line: $refused_in text pixels at y 48..70, $plain_in without the refusal"
  [ $((refused_out - plain_out)) -lt 40 ] ||
    fail "the refusal's colour elsewhere too: $refused_out pixels outside the status line's rows, $plain_out without"
fi
fi

if runs mission; then
warm_prefs
# A mission in the user folder opened from the command line: the Triggers tab
# brought to the front gives another picture than the Setup tab.
mkdir -p "$work/mission-user/missions"
cp "$here/../../../data/missions/laststand.ini" "$work/mission-user/missions/"
for tab in 4 0; do
  (cd "$work" && BKN_USERDIR="$work/mission-user" "$editor" Kessel --mission LastStand --mission-tab "$tab" \
     --window 640 480 --screenshot "m$tab.png" --after 0 >"m$tab.out" 2>"m$tab.err")
  code=$?
  [ "$code" -eq 0 ] || fail "--mission LastStand --mission-tab $tab exited $code: $(tail -3 "$work/m$tab.err")"
  [ -f "$work/m$tab.png" ] || fail "--mission-tab $tab gave no screenshot"
  grep -q -- "--mission: not available yet" "$work/m$tab.out" "$work/m$tab.err" && fail "--mission is not available"
done
if command -v python3 >/dev/null && [ -f "$work/m4.png" ] && [ -f "$work/m0.png" ]; then
  box="$(python3 "$here/png_difference.py" "$work/m0.png" "$work/m4.png")"
  [ "$box" != "none" ] && [ "$box" != "size" ] || fail "the Triggers tab looks like the Setup tab ($box)"
fi
fi

if runs texcache; then
# Model textures are compressed on the first run into the preference folder's
# texture cache, and read back from it on the next.
cache_home="$work/texcache-xdg"
mkdir -p "$cache_home"
texcache="$cache_home/Brackenfell/Brackenfell/texcache"
(cd "$work" && XDG_DATA_HOME="$cache_home" "$editor" kessel --window 640 480 --screenshot tc1.png --after 0 >tc1.out 2>tc1.err)
code=$?
[ "$code" -eq 0 ] || fail "kessel with a fresh cache exited $code: $(tail -3 "$work/tc1.err")"
for picture in m1a2.png m1a2_nor.png m1a2_arm.png; do
  grep -q "/$picture: compressed in " "$work/tc1.out" "$work/tc1.err" || fail "no 'compressed in' line for $picture"
done
for kind in m1a2-c- m1a2_nor-n- m1a2_arm-d-; do
  found="$(find "$texcache" -name "$kind*.dds" 2>/dev/null | wc -l)"
  [ "$found" -eq 1 ] || fail "$found cache files $kind*.dds in $texcache"
done
before="$(cd "$texcache" 2>/dev/null && find . -type f -exec md5sum {} + | sort)"
(cd "$work" && XDG_DATA_HOME="$cache_home" "$editor" kessel --window 640 480 --screenshot tc2.png --after 0 >tc2.out 2>tc2.err)
code=$?
[ "$code" -eq 0 ] || fail "kessel with a filled cache exited $code: $(tail -3 "$work/tc2.err")"
grep -q "compressed in" "$work/tc2.out" "$work/tc2.err" && fail "the second run compressed again: $(grep -h 'compressed in' "$work/tc2.out" "$work/tc2.err" | head -3)"
after="$(cd "$texcache" 2>/dev/null && find . -type f -exec md5sum {} + | sort)"
[ "$before" = "$after" ] || fail "the second run changed the texture cache"
[ -z "$(find "$texcache" -name '*.tmp')" ] || fail "temporary files left in the texture cache"
fi

# Stacked roads taken off a user map. Roads are stacked when one lies along a
# wider or longer one (or an equal one listed before it); a railway never is.
stacked_map() {  # user folder, folder name, then the RoadPath values
  local user="$1" name="$2"; shift 2
  mkdir -p "$user/maps/$name"
  {
    printf '[Map %s]\nName        = %s\nSize        = 256\nStart       = 40 40\nStart       = 216 216\n' "$name" "$name"
    for road in "$@"; do printf 'RoadPath    = %s\n' "$road"; done
  } >"$user/maps/$name/map.ini"
}
# Every file and folder below a folder, with its size, mode, time and checksum.
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %m %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}
dedupe_run() {  # name of the run, user folder, then the editor's words
  local name="$1" user="$2"; shift 2
  (cd "$work" && BKN_USERDIR="$user" "$editor" "$@" --dedupe-roads --window 640 480 >"$name.out" 2>"$name.err")
}
said() { grep -qxF "$2" "$work/$1.out" "$work/$1.err"; }
# SDL's log lines carry no prefix here; the line is compared whole.
road_line() { grep -h "Remove stacked roads: " "$work/$1.out" "$work/$1.err" | head -1; }

if runs dedupe; then
# Two equal roads and a railway along them: the second road goes, the railway stays.
stacked_map "$work/dd-user" stacked "Country Stone 20 128 236 128" "Country Stone 20 128 236 128" \
  "Rail Steel 20 128 236 128"
dedupe_run dd1 "$work/dd-user" stacked
code=$?
[ "$code" -eq 0 ] || fail "dedupe of a stacked map exited $code: $(tail -3 "$work/dd1.err")"
said dd1 "Remove stacked roads: 1 of 3 taken off, saved" || fail "dedupe of a stacked map said: $(road_line dd1)"
roads="$(grep -c '^RoadPath' "$work/dd-user/maps/stacked/map.ini")"
[ "$roads" -eq 2 ] || fail "$roads roads in the saved map.ini, expected 2"
grep -q '^RoadPath *= *Rail' "$work/dd-user/maps/stacked/map.ini" || fail "the railway left the saved map"
[ -z "$(find "$work/dd-user/maps" -mindepth 1 -maxdepth 1 -name '.*')" ] || fail "working folders left in maps/"

# Nothing stacked: nothing to save and nothing written, not even a time.
stacked_map "$work/dd-plain" plain "Country Stone 20 128 236 128" "Track Stone 128 20 128 236"
before="$(snapshot "$work/dd-plain")"
dedupe_run dd2 "$work/dd-plain" plain
code=$?
[ "$code" -eq 0 ] || fail "dedupe of a map without stacked roads exited $code"
said dd2 "Remove stacked roads: 0 of 2 taken off, saved" || fail "dedupe without stacked roads said: $(road_line dd2)"
[ "$(snapshot "$work/dd-plain")" = "$before" ] || fail "dedupe without stacked roads wrote into the user folder"

fi

if runs dedupe-fail; then
# A map that is not there: nothing cleaned, nothing written, a failure.
stacked_map "$work/dd-plain" plain "Country Stone 20 128 236 128" "Track Stone 128 20 128 236"
before="$(snapshot "$work/dd-plain")"
dedupe_run dd3 "$work/dd-plain" Nosuchmap
code=$?
[ "$code" -eq 1 ] || fail "dedupe of a missing map exited $code"
said dd3 "Remove stacked roads: 0 of 0 taken off, NOT saved" || fail "dedupe of a missing map said: $(road_line dd3)"
[ "$(snapshot "$work/dd-plain")" = "$before" ] || fail "dedupe of a missing map wrote into the user folder"
[ -z "$(find "$work/dd-plain" -iname 'nosuchmap*')" ] || fail "dedupe of a missing map made a folder for it"

# A save that cannot be written (a file-size limit of 0: root ignores file
# modes): the map's folder stays byte for byte, "NOT saved", exit 1. The log goes
# through a pipe, which the limit does not reach.
stacked_map "$work/dd-full" stacked "Country Stone 20 128 236 128" "Country Stone 20 128 236 128" \
  "Rail Steel 20 128 236 128"
before="$(snapshot "$work/dd-full/maps/stacked")"
(cd "$work" && BKN_USERDIR="$work/dd-full" bash -c 'trap "" XFSZ; ulimit -f 0; exec "$0" "$@"' "$editor" stacked \
   --dedupe-roads --window 640 480 2>&1 | cat >dd4.out; exit "${PIPESTATUS[0]}")
code=$?
touch "$work/dd4.err"
[ "$code" -eq 1 ] || fail "dedupe whose save fails exited $code"
said dd4 "Remove stacked roads: 1 of 3 taken off, NOT saved" || fail "dedupe whose save fails said: $(road_line dd4)"
[ "$(snapshot "$work/dd-full/maps/stacked")" = "$before" ] || fail "dedupe whose save fails changed the map's folder"
[ "$(ls -A "$work/dd-full/maps")" = stacked ] || fail "dedupe whose save fails left $(ls -A "$work/dd-full/maps")"
fi

# The layout file: a run that ends from the File menu's Exit writes it; one that
# cannot leaves it byte for byte, with one line saying why and nothing beside it
# (a read-only folder is tried by the writer's own test, which can give up root).
# Clicks: File, then Exit. The old layout names a window the editor doesn't have,
# which the UI keeps: a layout written after reading the old one names it too.
exit_clicks=(--click 18 10 0 --click 40 160 0)
prefs="$XDG_DATA_HOME/Brackenfell/Brackenfell"
layout="$prefs/editor_layout.ini"
old_layout() { mkdir -p "$prefs"; printf '[Window][Old layout]\nPos=1,1\nSize=10,10\n' >"$layout"; cp "$layout" "$work/layout-old"; }
nothing_beside() { [ "$(find "$prefs" -name 'editor_layout.ini?*' | wc -l)" -eq 0 ] || fail "$1 left files beside the layout file"; }

if runs startup; then
# --help answers on a machine with neither data nor a display: the lines on
# standard output, exit 0, and nothing read or opened.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/no-runtime")
mkdir -p "$work/no-runtime"
for word in --help -h; do
  (cd "$work" && "${nodisplay[@]}" BKN_DATA="$work/empty-data" "$editor" "$word" >help.out 2>help.err)
  code=$?
  [ "$code" -eq 0 ] || fail "$word exited $code: $(tail -3 "$work/help.err")"
  [ "$(wc -l <"$work/help.out")" -eq 40 ] || fail "$word printed $(wc -l <"$work/help.out") lines, not 40"
  for line in "--screenshot file " "--river x z x z ... " "--build-showcase " "--click x y seconds " \
              "new [size] " "map id "; do
    grep -qF -- "$line" "$work/help.out" || fail "$word: no '$line' line"
  done
  grep -qE "Data error|OpenGL|SDL_Init|Map editor" "$work/help.out" "$work/help.err" &&
    fail "$word read the data or opened a window: $(cat "$work/help.err")"
done

# No display: the editor says what to do, exit 1, and not SDL's own words.
(cd "$work" && "${nodisplay[@]}" "$editor" new 256 --window 640 480 --screenshot nd.png --after 0 >nd.out 2>nd.err)
code=$?
[ "$code" -eq 1 ] || fail "a run without a display exited $code"
grep -qxF "Map editor: no display to open a window on (set DISPLAY, or run it under a virtual display)" \
  "$work/nd.err" || fail "no display said: $(cat "$work/nd.out" "$work/nd.err" | tail -5)"
grep -q "SDL_Init failed" "$work/nd.out" "$work/nd.err" && fail "no display still said 'SDL_Init failed'"

# A user map with a line that is no line of a map is left out: the log says so,
# and the status line, in the refusals' colour near the top and nowhere else.
mkdir -p "$work/leftout-user/maps/broken"
printf '[Map Broken]\nName = Broken\n@@@ not a line of a map\n' >"$work/leftout-user/maps/broken/map.ini"
(cd "$work" && BKN_USERDIR="$work/leftout-user" "$editor" new 256 --window 640 480 --screenshot leftout.png \
   --after 0 >leftout.out 2>leftout.err)
code=$?
[ "$code" -eq 0 ] || fail "the run with a broken user map exited $code: $(tail -3 "$work/leftout.err")"
grep -qF "Map editor: Left out of your maps and missions: $work/leftout-user/maps/broken/map.ini: map.ini:3: " \
  "$work/leftout.err" || fail "no left-out line in the log: $(grep -h 'eft out' "$work"/leftout.*)"
if command -v python3 >/dev/null && [ -f "$work/leftout.png" ]; then
  # The status line's text stands from y 50; a plain new map has none of its colour.
  read -r note_in note_out <<<"$(python3 "$here/png_colour_pixels.py" "$work/leftout.png" --rows 40 80 255,115,89)"
  [ "${note_in:-0}" -gt 300 ] && [ "${note_out:-0}" -lt 50 ] ||
    fail "no left-out note on the status line: ${note_in:-0} text pixels at y 40..80, ${note_out:-0} elsewhere"
fi
fi

if runs startup-layout; then
# The layout read at start and written at the end, whole; no user file left out.
old_layout
(cd "$work" && "$editor" new 256 --window 640 480 "${exit_clicks[@]}" >lay1.out 2>lay1.err)
code=$?
[ "$code" -eq 0 ] || fail "the run that ends from Exit exited $code: $(tail -3 "$work/lay1.err")"
grep -q "^\[Window\]\[Tools\]" "$layout" || fail "no Tools window in the written layout: $(head -3 "$layout")"
grep -q "^\[Window\]\[Old layout\]" "$layout" || fail "the written layout was not read at the start"
grep -q "editor_layout.ini not saved" "$work/lay1.out" "$work/lay1.err" && fail "the layout was not saved"
grep -q "Left out of your maps and missions" "$work/lay1.out" "$work/lay1.err" && fail "a left-out line without a bad map"
nothing_beside "a written layout"
fi

if runs startup-full-disk; then
# SIGXFSZ ignored, a write past the limit fails with EFBIG; the log goes through a
# pipe, which the limit doesn't reach.
old_layout
(cd "$work" && (trap '' XFSZ; ulimit -f 0; exec "$editor" new 256 --window 640 480 "${exit_clicks[@]}") 2>&1 |
   cat >full.out)
code=$?
[ "$code" -eq 0 ] || fail "the run with a full disk exited $code: $(tail -3 "$work/full.out")"
said="$(grep -c "^Map editor: editor_layout.ini not saved: can't write $layout\.[0-9]*\.tmp: File too large$" \
  "$work/full.out")"
[ "$said" -eq 1 ] || fail "a full disk was said $said times: $(grep 'editor_layout' "$work/full.out")"
cmp -s "$layout" "$work/layout-old" || fail "a full disk changed the layout file"
nothing_beside "a full disk"
fi

# The showcase batch mode on a data folder, into a user folder of its own; its exit code.
showcase_run() {  # name, data folder
  mkdir -p "$work/$1-user"
  (cd "$work" && BKN_DATA="$2" BKN_USERDIR="$work/$1-user" "$editor" --build-showcase --window 640 480 \
     >"$1.out" 2>"$1.err")
  echo $?
}

if runs showcase; then
# The showcase map built from nothing: its 51 step lines in order, saved as Vedudive
# into the user folder with the things the script made.
code="$(showcase_run showcase "$here/../../../data")"
[ "$code" -eq 0 ] || fail "--build-showcase exited $code: $(tail -3 "$work/showcase.err")"
cat "$work/showcase.out" "$work/showcase.err" >"$work/showcase.log"
# Anchored: a hang report (a step of 20 s without a frame) repeats the last log lines indented.
numbers="$(grep -o '^\[showcase\] [ 0-9][0-9] ' "$work/showcase.log" | sed 's/\[showcase\] *//' | tr -d ' ' | tr '\n' ' ')"
[ "$numbers" = "$(seq -s ' ' 1 51) " ] || fail "showcase step numbers: $numbers"
grep -q '^\[showcase\]  1 a new 1024 m map' "$work/showcase.log" || fail "no '[showcase]  1 a new 1024 m map'"
grep -q '^\[showcase\] 51 saved' "$work/showcase.log" || fail "no '[showcase] 51 saved': $(grep '\[showcase\] 51' "$work/showcase.log")"
grep -q '^\[showcase\] the flat ground stands -\?[0-9]*\.[0-9] m above the sea$' "$work/showcase.log" ||
  fail "no line on the flat ground's height"
grep -q '^\[showcase\] Measure: 894 m between the first base and its opposite$' "$work/showcase.log" ||
  fail "no Measure line of 894 m"
grep -q "^\[showcase\] no .* in the palette" "$work/showcase.log" && fail "a palette entry missing: $(grep -m1 'in the palette' "$work/showcase.log")"
ini="$work/showcase-user/maps/vedudive/map.ini"
if [ -f "$ini" ]; then
  grep -q '^Name *= Vedudive$' "$ini" || fail "the saved map is not named Vedudive"
  [ "$(grep -c '^Start *=' "$ini")" -eq 4 ] || fail "$(grep -c '^Start *=' "$ini") starts on Vedudive, not 4"
  for line in River Lake City Structure Cache Ambience PowerLine Boundary Field Farm; do
    grep -q "^$line *=" "$ini" || fail "no $line line on Vedudive"
  done
  grep -q '^RoadPath *= RailDouble' "$ini" || fail "no railway on Vedudive"
  [ "$(grep '^RoadPath *=' "$ini" | grep -vc 'RailDouble')" -ge 8 ] || fail "fewer than 8 roads on Vedudive"
  grep -q '^RoadPath *=.*Peitsche' "$ini" || fail "no lit dual carriageway on Vedudive"
else
  fail "no map.ini of Vedudive in the user folder"
fi
# Another run opens the saved map.
(cd "$work" && BKN_USERDIR="$work/showcase-user" "$editor" Vedudive --window 640 480 --screenshot ved.png --after 0 \
   >ved.out 2>ved.err)
code=$?
[ "$code" -eq 0 ] || fail "opening Vedudive exited $code: $(tail -3 "$work/ved.err")"
[ -f "$work/ved.png" ] || fail "opening Vedudive gave no screenshot"
fi

if runs showcase-no-pillbox; then
# Data without a Pillbox: the lookup says so and the first owned structure stands at both bridges.
cp -r "$here/../../../data" "$work/no-pillbox-data"
sed -i 's/^\[Building Pillbox\]$/[Building Blockhouse]\nModel = Pillbox/' "$work/no-pillbox-data/buildings.ini"
sed -i 's/ Pillbox / Blockhouse /' "$work/no-pillbox-data/maps.ini" "$work/no-pillbox-data"/missions/*.ini
first="$(awk '/^\[Building /{ if (id != "" && !civ) { print id; exit } id = substr($2, 1, length($2) - 1); civ = 0 }
               /^Civilian *= *yes/{ civ = 1 }' "$work/no-pillbox-data/buildings.ini")"
code="$(showcase_run no-pillbox "$work/no-pillbox-data")"
cat "$work/no-pillbox.out" "$work/no-pillbox.err" >"$work/no-pillbox.log"
[ "$code" -eq 0 ] || fail "--build-showcase without a Pillbox exited $code: $(tail -3 "$work/no-pillbox.err")"
[ "$(grep -c "^\[showcase\] no 'Pillbox' in the palette$" "$work/no-pillbox.log")" -eq 1 ] ||
  fail "no single line \"[showcase] no 'Pillbox' in the palette\""
ini="$work/no-pillbox-user/maps/vedudive/map.ini"
for owner in 0 1; do
  grep -q "^Structure *= $owner $first " "$ini" 2>/dev/null || fail "no $first of start $owner without a Pillbox"
done
fi

[ "$failures" -eq 0 ] && echo "editor runs ($group): all passed"
exit $((failures > 0))
