#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on the shipped data/ folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BKN_BUILD_DIR:-$here/build}"
BKN_BUILD_DIR="$build" bash "$here/scripts/build.sh"
export BKN_DATA="${BKN_DATA:-$here/data}"
exec "$build/bin/quillmoor-editor" "$@"
