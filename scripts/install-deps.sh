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
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# A locale with a decimal comma, so that the tests can prove that numbers in
# data files are read the same whatever locale the program runs in.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "install-deps: generating the de_DE.UTF-8 locale" >&2
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

sdl_prefix="$cache/sdl3"
imgui_src="$cache/imgui"

if [ -f "$sdl_prefix/.done" ] && [ -f "$imgui_src/.done" ]; then
  echo "$cache"
  exit 0
fi

# ---- source packages from Debian's newer releases, through a private apt state
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
system_sources=/etc/apt/sources.list.d/debian.sources
if [ ! -f "$system_sources" ]; then
  echo "install-deps: $system_sources not found; cannot locate Debian's archive" >&2
  exit 1
fi
# The first stanza that is not the security archive gives the archive address and key.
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
apt_opts=(
  -o Dir::Etc::sourcelist=/dev/null
  -o Dir::Etc::sourceparts="$apt_dir/sources"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Get::Only-Source=true
)
echo "install-deps: reading source package lists of Debian trixie and sid" >&2
apt-get "${apt_opts[@]}" update -q >&2

dl="$cache/downloads"
mkdir -p "$dl"
build_jobs=$(nproc)

# ---- SDL3
if [ ! -f "$sdl_prefix/.done" ]; then
  (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -t trixie libsdl3 >&2)
  tarball=$(ls "$dl"/libsdl3_*.orig.tar.* | sort -V | tail -n 1)
  rm -rf "$cache/sdl3-src" "$cache/sdl3-build" "$sdl_prefix"
  mkdir -p "$cache/sdl3-src"
  tar -xf "$tarball" -C "$cache/sdl3-src" --strip-components=1
  cmake -S "$cache/sdl3-src" -B "$cache/sdl3-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
    -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_WAYLAND=OFF \
    -DSDL_X11=ON -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_INSTALL_TESTS=OFF >&2
  cmake --build "$cache/sdl3-build" -j "$build_jobs" >&2
  cmake --install "$cache/sdl3-build" >&2
  touch "$sdl_prefix/.done"
fi

# ---- Dear ImGui (compiled by the project's own build)
if [ ! -f "$imgui_src/.done" ]; then
  (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -t sid imgui >&2)
  tarball=$(ls "$dl"/imgui_*.orig.tar.* | sort -V | tail -n 1)
  rm -rf "$imgui_src"
  mkdir -p "$imgui_src"
  tar -xf "$tarball" -C "$imgui_src" --strip-components=1
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp \
           backends/imgui_impl_sdl3.cpp backends/imgui_impl_opengl3.cpp; do
    if [ ! -f "$imgui_src/$f" ]; then
      echo "install-deps: Dear ImGui source lacks $f" >&2
      exit 1
    fi
  done
  touch "$imgui_src/.done"
fi

echo "$cache"
