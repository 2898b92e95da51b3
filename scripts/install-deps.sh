#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs to build and test the editor.
# Does nothing when everything is already there.
#
# SDL3 and Dear ImGui 1.92 are not packaged for Debian 12: their source packages
# are read from Debian's newer releases through a private apt state folder (the
# machine's own apt configuration is left alone) and built into a cache folder
# outside the repository. The cache folder is printed as the last line.
set -euo pipefail

cache="${BKN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmoor-deps}"
mkdir -p "$cache"

packages=(
  cmake ninja-build g++ pkg-config ccache git ca-certificates
  libglm-dev libstb-dev libtinygltf-dev nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev
  libxss-dev libxtst-dev libxkbcommon-dev libgl-dev libegl-dev libgles-dev
  libgl1-mesa-dri libegl-mesa0 mesa-utils
  libasound2-dev libpulse-dev
  xvfb xauth
  fonts-dejavu-core
  clang-14 libclang-rt-14-dev lld
  dpkg-dev
  locales
)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

missing=()
find_missing_packages() {
  local installed p
  # One query for all: a package dpkg has never heard of is simply not listed.
  # dpkg-query fails when any of them is unknown, which is what this asks.
  installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
                awk '/ install ok installed$/ { printf "%s ", $1 }')"
  missing=()
  for p in "${packages[@]}"; do
    [[ "$installed" == *" $p "* ]] || missing+=("$p")
  done
}
# A locale with a decimal comma, so that the tests can prove that numbers in
# data files are read the same whatever locale the program runs in.
have_locale() { locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }

sdl_prefix="$cache/sdl3"
imgui_src="$cache/imgui"
libraries_done() { [ -f "$sdl_prefix/.done" ] && [ -f "$imgui_src/.done" ]; }

find_missing_packages
if [ ${#missing[@]} -eq 0 ] && have_locale && libraries_done; then
  echo "$cache"
  exit 0
fi

# ---- one installer at a time
# Clones share the cache folder, and a second run would delete what the first
# is building (and two package installs stop each other). The lock is held
# until this script and everything it started have ended.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "install-deps: another build of the shared libraries is running; waiting" >&2
  flock 9
fi

find_missing_packages
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi
if ! have_locale; then
  echo "install-deps: generating the de_DE.UTF-8 locale" >&2
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

if libraries_done; then
  echo "$cache"
  exit 0
fi
# A stand-in for the download and build of one library, for the tests of this
# script: called as "$BKN_DEPS_STANDIN <name> <folder>", it fills the folder.
standin="${BKN_DEPS_STANDIN:-}"

# What an interrupted run left half made: nobody else writes here while the lock is held.
rm -rf "$cache"/.*.tmp.* "$cache/sdl3-src" "$cache/sdl3-build"

# Every library is made in a temporary folder and renamed into place once
# whole, so an interrupted run leaves the old folder or none, never half of one.
install_library() {  # name, final folder, function that fills a folder
  local name="$1" final="$2" fill="$3"
  [ -f "$final/.done" ] && return 0
  local tmp
  tmp="$(mktemp -d "$cache/.$name.tmp.XXXXXX")"
  if [ -n "$standin" ]; then
    "$standin" "$name" "$tmp/out"
  else
    "$fill" "$tmp"
  fi
  touch "$tmp/out/.done"
  rm -rf "$final"
  mv "$tmp/out" "$final"
  rm -rf "$tmp"
}

# ---- source packages from Debian's newer releases, through a private apt state
apt_dir="$cache/apt"
apt_opts=(
  -o Dir::Etc::sourcelist=/dev/null
  -o Dir::Etc::sourceparts="$apt_dir/sources"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Get::Only-Source=true
)
read_source_lists() {
  [ -n "${source_lists_read:-}" ] && return 0
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local system_sources=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$system_sources" ]; then
    echo "install-deps: $system_sources not found; cannot locate Debian's archive" >&2
    exit 1
  fi
  # The first stanza that is not the security archive gives the archive address and key.
  local uris signed_by
  read -r uris signed_by < <(awk '
    BEGIN { RS=""; FS="\n" }
    {
      u=""; s="";
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^URIs:/)      { u = $i; sub(/^URIs:[ \t]*/, "", u) }
        if ($i ~ /^Signed-By:/) { s = $i; sub(/^Signed-By:[ \t]*/, "", s) }
      }
      if (u != "" && u !~ /security/) { print u, s; exit }
    }' "$system_sources")
  if [ -z "${uris:-}" ]; then
    echo "install-deps: no archive address in $system_sources" >&2
    exit 1
  fi
  cat > "$apt_dir/sources/newer.sources" <<SRC
Types: deb-src
URIs: $uris
Suites: trixie sid
Components: main
Signed-By: ${signed_by:-/usr/share/keyrings/debian-archive-keyring.gpg}
SRC
  echo "install-deps: reading source package lists of Debian trixie and sid" >&2
  apt-get "${apt_opts[@]}" update -q >&2
  source_lists_read=1
}

# The newest original tarball of a source package, downloaded into the given folder.
download_source() {  # package, release, folder
  (cd "$3" && apt-get "${apt_opts[@]}" source --download-only -t "$2" "$1" >&2)
  ls "$3/$1"_*.orig.tar.* | sort -V | tail -n 1
}

fill_sdl3() {  # work folder: the installed library goes into its out/
  local work="$1" tarball
  mkdir -p "$work/dl" "$work/src"
  read_source_lists
  tarball="$(download_source libsdl3 trixie "$work/dl")"
  tar -xf "$tarball" -C "$work/src" --strip-components=1
  cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
    -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_WAYLAND=OFF \
    -DSDL_X11=ON -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_INSTALL_TESTS=OFF >&2
  cmake --build "$work/build" -j "$(nproc)" >&2
  # Installed under a staging root: the files name the final prefix, and are moved there whole.
  DESTDIR="$work/stage" cmake --install "$work/build" >&2
  mv "$work/stage$sdl_prefix" "$work/out"
}

# Dear ImGui is compiled by the project's own build: only its sources are kept.
fill_imgui() {  # work folder: the sources go into its out/
  local work="$1" tarball f
  mkdir -p "$work/dl" "$work/out"
  read_source_lists
  tarball="$(download_source imgui sid "$work/dl")"
  tar -xf "$tarball" -C "$work/out" --strip-components=1
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp \
           backends/imgui_impl_sdl3.cpp backends/imgui_impl_opengl3.cpp; do
    if [ ! -f "$work/out/$f" ]; then
      echo "install-deps: Dear ImGui source lacks $f" >&2
      exit 1
    fi
  done
}

install_library sdl3 "$sdl_prefix" fill_sdl3
install_library imgui "$imgui_src" fill_imgui

echo "$cache"
