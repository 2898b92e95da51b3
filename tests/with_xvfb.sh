#!/usr/bin/env bash
# Runs a command under an Xvfb of its own. Xvfb picks a free display itself and
# writes its number to a file, so test programs started side by side never
# share one. -noreset: a server that resets when its last client goes refuses
# the next program's window while it does, and a test program opens many.
set -euo pipefail
number_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 1 200); do
  [ -s "$number_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number_file" ] || { echo "with_xvfb: Xvfb gave no display" >&2; exit 1; }
display=":$(tr -d '[:space:]' <"$number_file")"
DISPLAY="$display" "$@"
