#!/usr/bin/env bash
# Runs a command under an Xvfb of its own. Xvfb picks a free display itself and
# writes its number to a pipe once it listens, so test programs started side by
# side never share one. -noreset: a server that resets when its last client goes
# refuses the next program's window while it does, and a test program opens many.
set -euo pipefail
fifo_dir="$(mktemp -d)"
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
# The read ends at Xvfb's line, or at end of file when it stops without one.
number=""
read -r number <"$fifo_dir/display" || true
[ -n "$number" ] || { echo "with_xvfb: Xvfb gave no display" >&2; exit 1; }
# ctest runs as many programs as there are cores: llvmpipe's own threads, one per
# core each, would only take turns with them.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
# Sound goes to SDL's dummy device: it mixes as a real one would, and no test
# reaches the machine's speakers or waits on a sound server.
export SDL_AUDIO_DRIVER="${SDL_AUDIO_DRIVER:-dummy}"
DISPLAY=":$number" "$@"
