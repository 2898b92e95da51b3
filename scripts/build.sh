#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $BKN_BUILD_DIR).
# Extra arguments go to CMake's configure step.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="$(bash "$here/scripts/install-deps.sh" | tail -n 1)"
build="${BKN_BUILD_DIR:-$here/build}"
export CCACHE_DIR="${CCACHE_DIR:-$cache/ccache}"
# Clones in other folders share the cache: paths are taken relative to the clone.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The test programs share precompiled headers, which the cache takes only so.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$here" -B "$build" -G Ninja -DBKN_DEPS_CACHE="$cache" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
