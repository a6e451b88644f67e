#!/usr/bin/env bash
# Builds the libraries the web build links (zlib, libpng, FreeType, SDL 2, SDL_ttf, SDL_mixer) with
# emscripten from their release archives, into build/web/deps/prefix. Each library is built once
# and kept: it is built again only when its archive or the flags below change.
#
#   web/deps.sh VENDOR_DIR BUILD_DIR
#
# VENDOR_DIR holds the release archives and their SHA256SUMS; every archive is checked against its
# sum before it is unpacked.
set -euo pipefail
vendor=$1
out=$(realpath -m "$2")/deps
vendor=$(realpath "$vendor")
prefix=$out/prefix
mkdir -p "$out/src" "$prefix/include" "$prefix/lib"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

# SDL 2.30 marks its JavaScript helpers' dependencies with a macro that Debian's emscripten (3.1.6)
# does not have; it is defined away for SDL's build, and the game's link names those helpers.
common_flags="-O2"
printf '#ifndef EM_JS_DEPS\n#define EM_JS_DEPS(tag, deps)\n#endif\n' > "$out/em_js_deps.h"
sdl_flags="$common_flags -include $out/em_js_deps.h"

declare -A archive=(
  [zlib]=zlib-1.3.1 [libpng]=libpng-1.6.37 [freetype]=freetype-2.13.2
  [sdl]=SDL2-2.30.12 [ttf]=SDL2_ttf-2.22.0 [mixer]=SDL2_mixer-2.8.0
)

check_sums() {
  local sums=$vendor/SHA256SUMS
  [ -f "$sums" ] || { echo "web: $sums is missing" >&2; exit 1; }
  for name in "${archive[@]}"; do
    local file=$name.tar.xz
    [ -f "$vendor/$file" ] || { echo "web: $vendor/$file is missing" >&2; exit 1; }
    grep -q "  $file\$" "$sums" || { echo "web: $sums has no sum for $file" >&2; exit 1; }
  done
  (cd "$vendor" && for name in "${archive[@]}"; do grep "  $name.tar.xz\$" SHA256SUMS; done | sha256sum --quiet -c -) \
    || { echo "web: an archive in $vendor does not match SHA256SUMS" >&2; exit 1; }
}

# The stamp of one library: its archive's sum and how it is configured.
stamp_of() { echo "$(grep "  ${archive[$1]}.tar.xz\$" "$vendor/SHA256SUMS") $2"; }

built() { [ -f "$out/$1.stamp" ] && [ "$(cat "$out/$1.stamp")" = "$(stamp_of "$1" "$2")" ]; }

unpack() {
  rm -rf "$out/src/${archive[$1]}"
  tar -xJf "$vendor/${archive[$1]}.tar.xz" -C "$out/src"
}

# build KEY FLAGS CMAKE-OPTIONS...: configure, build and install one library unless it is current.
build() {
  local key=$1 flags=$2; shift 2
  local opts="$*"
  if built "$key" "$flags $opts"; then return 0; fi
  local t0=$SECONDS
  unpack "$key"
  local bdir=$out/build-$key
  rm -rf "$bdir"
  emcmake cmake -S "$out/src/${archive[$key]}" -B "$bdir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    "$@" > "$bdir.log" 2>&1 || { tail -30 "$bdir.log" >&2; echo "web: configuring $key failed ($bdir.log)" >&2; return 1; }
  cmake --build "$bdir" -j "$jobs" >> "$bdir.log" 2>&1 \
    || { tail -30 "$bdir.log" >&2; echo "web: building $key failed ($bdir.log)" >&2; return 1; }
  cmake --install "$bdir" >> "$bdir.log" 2>&1
  stamp_of "$key" "$flags $opts" > "$out/$key.stamp"
  echo "web: built $key in $((SECONDS - t0)) s"
}

# zlib's CMake build always makes a shared library too, which here clashes with the static one:
# its few sources are compiled directly.
build_zlib() {
  local key=zlib flags=$common_flags
  if built "$key" "$flags"; then return 0; fi
  unpack "$key"
  local src=$out/src/${archive[$key]} bdir=$out/build-$key
  rm -rf "$bdir" && mkdir -p "$bdir"
  local objs=()
  for f in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr gzclose gzlib gzread gzwrite; do
    emcc $flags -DHAVE_UNISTD_H -c "$src/$f.c" -o "$bdir/$f.o" && objs+=("$bdir/$f.o") || return 1
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  stamp_of "$key" "$flags" > "$out/$key.stamp"
  echo "web: built zlib"
}

check_sums

png_opts=(-DM_LIBRARY=m -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
ft_opts=(-DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON)
sdl_opts=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF)
ttf_opts=(-DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF)
# Ogg Vorbis through the decoder SDL_mixer carries inside; WAV; nothing that needs another library.
mixer_opts=(-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_GME=OFF -DSDL2MIXER_CMD=OFF)

# SDL's configure is the long one (minutes with this emscripten): it runs beside the others.
build sdl "$sdl_flags" "${sdl_opts[@]}" & sdl_pid=$!
status=0
{ build_zlib && build libpng "$common_flags" "${png_opts[@]}"; } & png_pid=$!
build freetype "$common_flags" "${ft_opts[@]}" || status=1
wait $png_pid || status=1
wait $sdl_pid || status=1
[ $status -eq 0 ] || exit 1
build ttf "$common_flags" "${ttf_opts[@]}" & ttf_pid=$!
build mixer "$common_flags" "${mixer_opts[@]}" || status=1
wait $ttf_pid || status=1
exit $status
