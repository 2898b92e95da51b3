#!/usr/bin/env bash
# Fills a preference folder's caches (ground bakes, compressed textures, GL
# programs) once per build, by opening the shipped maps the scripted editor runs
# open (a new map's bakes take a fraction of its start: those are left out).
# Those runs copy it into their own preference folders when they check what an
# open shows rather than the first open itself. The caches are keyed by what
# feeds them: a stale file is only a miss, never another picture.
# Usage (under an X server): editor_prefs_fill.sh <quillmoor-editor> <folder>
set -uo pipefail
editor="$1"
folder="$2"
# Made once per build: again only when the editor was built anew.
[ -f "$folder/filled" ] && [ "$folder/filled" -nt "$editor" ] && exit 0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export BKN_USERDIR="$work/user"
export XDG_DATA_HOME="$work/xdg"
mkdir -p "$BKN_USERDIR" "$XDG_DATA_HOME"
for map in proving kessel; do
  read -ra words <<<"$map"
  (cd "$work" && "$editor" "${words[@]}" --window 640 480 --screenshot shot.png --after 0 >open.out 2>open.err)
  code=$?
  [ "$code" -eq 0 ] || { echo "FAIL: opening $map exited $code: $(tail -3 "$work/open.err")"; exit 1; }
done
prefs="$XDG_DATA_HOME/Brackenfell/Brackenfell"
rm -rf "$folder.new" "$folder"
mkdir -p "$folder.new"
for cache in ground-cache texcache shader-cache; do
  [ -d "$prefs/$cache" ] && cp -r "$prefs/$cache" "$folder.new/"
done
touch "$folder.new/filled"
mv "$folder.new" "$folder"
echo "preference caches filled: $(du -sh "$folder" | cut -f1)"
