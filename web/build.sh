#!/usr/bin/env bash
# The web build (./run web): the game for WebGL 2 in build/web/page (index.html, washroom.js,
# washroom.wasm, content.js, content.data), from the same sources as the desktop's.
#
#   web/build.sh [--vendor DIR]
#
# The libraries are built from their release archives in DIR (default: ../shared/vendor beside the
# repository, else /work/shared/vendor), checked against DIR/SHA256SUMS; they are built once and
# kept under build/web/deps. The content is the desktop build's (build/default/content, made first)
# with every sound as Ogg Vorbis.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
vendor=
while [ $# -gt 0 ]; do
  case "$1" in
    --vendor) vendor=${2:?"--vendor needs a folder"}; shift 2 ;;
    *) echo "web/build.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$vendor" ]; then
  for d in "$root/../shared/vendor" /work/shared/vendor; do
    if [ -f "$d/SHA256SUMS" ]; then vendor=$d; break; fi
  done
fi
if [ -z "$vendor" ] || [ ! -f "$vendor/SHA256SUMS" ]; then
  echo "web: no folder of library archives (give --vendor DIR: SDL2, SDL2_ttf, SDL2_mixer, FreeType, libpng and zlib release archives with SHA256SUMS)" >&2
  exit 1
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
out=$root/build/web
page=$out/page
mkdir -p "$page"
t0=$SECONDS

# The desktop build makes the content (pictures, sounds, 3D washrooms) with its own tools.
[ -f build/default/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target content
t_content=$SECONDS

web/deps.sh "$vendor" "$out"
t_deps=$SECONDS

# The content pack: what the program reads at run time, under /content, and the two fonts it
# falls back on, where the desktop has them. Sounds are Ogg Vorbis, encoded once per sound and kept;
# the pack is LZ4-compressed, and stays so in memory (each file is decompressed as it is read).
pack=$out/pack
rm -rf "$pack"
mkdir -p "$pack/content" "$out/ogg"
(cd build/default/content && find . -type f ! -name '*.wav' -print0) | (cd build/default/content && xargs -0 cp --parents -l -t "$pack/content")
(cd content && find . -type f ! -name '*.svg' ! -name '*.svg.in' ! -name '*.sound' ! -name '*.md' ! -name '*.pixels' ! -name variants.json -print0) \
  | (cd content && xargs -0 cp --parents -t "$pack/content")
(cd build/default/content && find . -type f -name '*.wav' -print) | while read -r wav; do
  ogg=$out/ogg/${wav%.wav}.ogg
  if [ ! -f "$ogg" ] || [ "build/default/content/$wav" -nt "$ogg" ]; then
    mkdir -p "$(dirname "$ogg")"
    oggenc -Q -q 3 -o "$ogg.tmp" "build/default/content/$wav" && mv "$ogg.tmp" "$ogg"
  fi
  mkdir -p "$pack/content/$(dirname "$wav")"
  cp -l "$ogg" "$pack/content/${wav%.wav}.ogg"
done
for font in /usr/share/fonts/truetype/quicksand /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf; do
  mkdir -p "$pack$(dirname "$font")"
  cp -r "$font" "$pack$font"
done
python3 /usr/share/emscripten/tools/file_packager.py "$page/content.data" --preload "$pack@/" \
  --js-output="$page/content.js" --no-node --lz4 > /dev/null
t_pack=$SECONDS

if [ ! -f "$out/game/build.ninja" ]; then
  emcmake cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWR_WEB_DEPS="$out/deps/prefix" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$page" > "$out/game-configure.log" 2>&1 \
    || { cat "$out/game-configure.log" >&2; rm -rf "$out/game"; exit 1; }
fi
cmake --build "$out/game"
t_game=$SECONDS

size() { du -b "$1" | cut -f1; }
echo "web: built into $page in $((t_game - t0)) s (content $((t_content - t0)) s, libraries $((t_deps - t_content)) s, pack $((t_pack - t_deps)) s, game $((t_game - t_pack)) s)"
echo "web: washroom.wasm $(size "$page/washroom.wasm") bytes, washroom.js $(size "$page/washroom.js") bytes, content.data $(size "$page/content.data") bytes"
