#!/usr/bin/env bash
# The C and C++ libraries of the web build, from Debian's own source
# packages: SDL2, SDL2_image and SDL2_mixer built for the browser as static
# libraries in FOLDER/prefix, and pugixml's source, which the web build
# compiles with the engine. Each is fetched and built once; later calls with
# the same FOLDER reuse them.
#
# Emscripten's own SDL ports download their sources while building, which
# cannot work offline, so the sources come through apt-get, with a private
# apt state in FOLDER whose deb-src entries are derived from this machine's
# own apt sources (nothing of the machine's apt state is changed).
#
#   tools/web/libraries.sh FOLDER
set -euo pipefail
folder=$(realpath -m "${1:?usage: libraries.sh FOLDER}")
prefix=$folder/prefix
sources=$folder/sources
packages=(libsdl2 libsdl2-image libsdl2-mixer pugixml)

source_of() { find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" 2>/dev/null | head -n 1; }

fetch_sources() {
  local missing=() name
  for name in "${packages[@]}"; do
    [ -n "$(source_of "$name")" ] || missing+=("$name")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local apt_root=$folder/apt
  mkdir -p "$apt_root/state/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/sources.list.d" "$sources"
  rm -f "$apt_root"/sources.list.d/*
  # The same archives as the machine's own packages, as source entries.
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$apt_root/sources.list.d/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >"$apt_root/sources.list.d/$(basename "$file").list"
  done
  local options=(-qq -o "Dir::State=$apt_root/state" -o "Dir::Cache=$apt_root/cache"
                 -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
                 -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  echo "Fetching the source packages ${missing[*]} into $sources" >&2
  apt-get "${options[@]}" update
  (cd "$sources" && apt-get "${options[@]}" source "${missing[@]}" >/dev/null)
}

. "$(dirname "${BASH_SOURCE[0]}")/../jobs.sh"
jobs=$cradle_jobs
# Node finds Debian's acorn (which emcc's JavaScript tools need) only there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Each library's stamp, prefix/.built-NAME, says what it was built with:
# its source, its flags and the compiler. Anything else builds it again.
emcc_version=$(emcc --version 2>/dev/null | sed -n 1p)
build() {
  local name=$1; shift
  local src
  src=$(source_of "$name")
  local made_with
  made_with="$(basename "$src") | $emcc_version | $*"
  [ -f "$prefix/.built-$name" ] && [ "$(cat "$prefix/.built-$name")" = "$made_with" ] && return 0
  echo "Building $name for the browser (once; log in $folder/build-$name.log)" >&2
  emcmake cmake -S "$src" -B "$folder/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$folder/build-$name.log" 2>&1
  cmake --build "$folder/build-$name" -j "$jobs" >>"$folder/build-$name.log" 2>&1
  cmake --install "$folder/build-$name" >>"$folder/build-$name.log" 2>&1
  printf '%s\n' "$made_with" >"$prefix/.built-$name"
}

fetch_sources
mkdir -p "$prefix"
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF
# PNG through its built-in stb decoder, nothing else.
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF
# MP3 through its built-in dr_mp3 decoder, and WAV.
build libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_OGG=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF
# pugixml is compiled with the engine; only its source folder is printed.
source_of pugixml >"$folder/pugixml-source"
