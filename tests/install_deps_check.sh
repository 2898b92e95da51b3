#!/usr/bin/env bash
# The install script's lock on its cache folder: two runs started at once on an
# empty cache both succeed and make each library once; a run killed while it
# builds leaves no half library, and the next run completes the cache.
# A stand-in takes the place of the downloads and builds; it tells the test
# through pipes when it starts and waits for its word to go on, so nothing here
# waits on the clock.
# Usage: install_deps_check.sh <source folder>
set -uo pipefail
install="$1/scripts/install-deps.sh"
work="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The stand-in: notes each library it makes; with HOLD set, the first library
# waits after saying so until the test lets it go on.
cat >"$work/standin.sh" <<'EOF'
#!/usr/bin/env bash
set -eu
echo "$1" >>"$COUNT"
if [ -n "${HOLD:-}" ] && [ "$1" = sdl3 ]; then
  echo started >"$HOLD/started"
  read -r _ <"$HOLD/release"
fi
mkdir -p "$2"
echo "$1" >"$2/made"
EOF
chmod +x "$work/standin.sh"
export BKN_DEPS_STANDIN="$work/standin.sh"

# Waits for a line from a pipe; the limit only keeps a broken script from hanging the test.
wait_for_line() {  # fifo, what
  local line
  if ! read -r -t 100 line <>"$1"; then
    fail "no word that $2"
    return 1
  fi
}

holding_run() {  # cache folder, hold folder, log name: started in a session of its own
  mkfifo "$2/started" "$2/release"
  COUNT="$1.count" HOLD="$2" BKN_DEPS_CACHE="$1" setsid bash "$install" >"$work/$3.out" 2>"$work/$3.err" &
  pids+=("$!")
}

left_half() {  # cache folder: prints what a finished cache must not hold
  find "$1" -maxdepth 1 -name '.*.tmp.*' -printf '%f\n'
}

# ---- two runs at once on an empty cache folder
cache="$work/cache"
mkdir -p "$cache" "$work/hold"
holding_run "$cache" "$work/hold" first
first=$!
wait_for_line "$work/hold/started" "the first run started building"
mkfifo "$work/second.err"
COUNT="$cache.count" BKN_DEPS_CACHE="$cache" bash "$install" >"$work/second.out" 2>"$work/second.err" &
second=$!
pids+=("$second")
# The second run says once that it waits, while the first still builds.
exec 3<"$work/second.err"
said=""
while read -r -t 100 line <&3; do
  echo "$line" >>"$work/second.err.txt"
  if [ "$line" = "install-deps: another build of the shared libraries is running; waiting" ]; then
    said=yes
    break
  fi
done
[ -n "$said" ] || fail "the second run did not say that it waits: $(cat "$work/second.err.txt" 2>/dev/null)"
cat <&3 >>"$work/second.err.txt" &
drain=$!
echo go >"$work/hold/release"
wait "$first"
code=$?
[ "$code" -eq 0 ] || fail "the first run exited $code: $(tail -3 "$work/first.err")"
wait "$second"
code=$?
[ "$code" -eq 0 ] || fail "the second run exited $code: $(tail -3 "$work/second.err.txt")"
wait "$drain"
exec 3<&-
for run in first second; do
  [ "$(tail -n 1 "$work/$run.out")" = "$cache" ] || fail "the $run run printed '$(tail -n 1 "$work/$run.out")'"
done
[ "$(grep -c 'waiting' "$work/second.err.txt")" -eq 1 ] || fail "the second run's words: $(cat "$work/second.err.txt")"
[ "$(sort "$cache.count" | tr '\n' ' ')" = "imgui sdl3 " ] ||
  fail "the libraries were made: $(tr '\n' ' ' <"$cache.count")"
for lib in sdl3 imgui; do
  [ -f "$cache/$lib/.done" ] && [ "$(cat "$cache/$lib/made" 2>/dev/null)" = "$lib" ] || fail "no whole $lib in the cache"
done
[ -z "$(left_half "$cache")" ] || fail "left behind: $(left_half "$cache")"

# ---- a run killed while it builds, then a run that completes the cache
cache="$work/killed"
mkdir -p "$cache" "$work/hold2"
holding_run "$cache" "$work/hold2" killed
killed=$!
wait_for_line "$work/hold2/started" "the run to be killed started building"
kill -KILL -- "-$killed"
wait "$killed" 2>/dev/null
[ -e "$cache/sdl3" ] && fail "a killed run left an sdl3 folder"
[ -e "$cache/imgui" ] && fail "a killed run left an imgui folder"
COUNT="$cache.count" BKN_DEPS_CACHE="$cache" bash "$install" >"$work/after.out" 2>"$work/after.err"
code=$?
[ "$code" -eq 0 ] || fail "the run after the killed one exited $code: $(tail -3 "$work/after.err")"
grep -q waiting "$work/after.err" && fail "the run after the killed one waited for it"
[ "$(tr '\n' ' ' <"$cache.count")" = "sdl3 sdl3 imgui " ] ||
  fail "after a killed run the libraries were made: $(tr '\n' ' ' <"$cache.count")"
for lib in sdl3 imgui; do
  [ -f "$cache/$lib/.done" ] || fail "the run after the killed one left no whole $lib"
done
[ -z "$(left_half "$cache")" ] || fail "left behind after the killed run: $(left_half "$cache")"

# ---- a finished cache: nothing is made again and nothing is locked
COUNT="$cache.count" BKN_DEPS_CACHE="$cache" bash "$install" >"$work/again.out" 2>"$work/again.err"
code=$?
[ "$code" -eq 0 ] || fail "a run on a finished cache exited $code"
[ "$(wc -l <"$cache.count")" -eq 3 ] || fail "a run on a finished cache made a library again"

# ---- a machine without some package: the query names it missing instead of ending the script
missing_out="$(bash -c 'set -euo pipefail
  eval "$(sed -n "/^find_missing_packages() {/,/^}/p" "$1")"
  packages=(bash quillmoor-no-such-package)
  find_missing_packages
  echo "missing: ${missing[*]}"' _ "$install" 2>&1)"
[ "$missing_out" = "missing: quillmoor-no-such-package" ] ||
  fail "an unknown package was not reported missing: $missing_out"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "install-deps: two runs at once, a killed run, a finished cache and a missing package: all checks passed"
