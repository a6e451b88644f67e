#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the launcher entry and the software centre's
# description with their validators, and starts the installed program headless from another
# folder, with nothing pointing it at the build or the source tree.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.glintora.washroom
for f in bin/washroom share/washroom/settings.json share/washroom/scenes/MainMenu.json \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
for size in 16 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -s "$png" ] || { echo "no ${size}x${size} icon"; exit 1; }
  # The PNG header holds the width and height as big-endian numbers at bytes 16 and 20.
  w=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$w" = "$size" ] || { echo "the ${size}x${size} icon is $w wide"; exit 1; }
done
if find "$prefix/share/washroom" -name '*.svg' -o -name '*.sound' | grep -q .; then
  echo "art or sound sources were installed"; exit 1
fi

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null

# The installed program, started from an empty folder with no content settings, reaches the main
# menu over its own content and writes its trace.
cd "$work"
unset WR_CONTENT_DIR
"$prefix/bin/washroom" --headless --size 640x360 --data-dir "$work/data" \
  --trace "$work/trace.jsonl" --exit-after 8 2>"$work/stderr" || { cat "$work/stderr"; exit 1; }
grep -q '"name":"MainMenu".*"event":"loaded"\|"event":"loaded".*"name":"MainMenu"' "$work/trace.jsonl" ||
  { echo "the installed program did not reach the main menu"; tail -20 "$work/trace.jsonl"; exit 1; }
if grep -q '"level":"error"' "$work/trace.jsonl"; then
  echo "the installed program logged errors:"; grep '"level":"error"' "$work/trace.jsonl" | head; exit 1
fi
echo "installed and started from $prefix"
