#!/bin/sh
# Plays the first stage of the demo game with its scripted input twice: once
# in a real window on a virtual X server, once headless. Both runs must write
# the same state hash for every frame of play (drawing changes nothing the
# game can observe), and the window's last frame must show the stage.
set -eu
player=$1
work=$2
game=$3
source=$4
stage=c01-1.stg4_840
rm -rf "$work"
mkdir -p "$work/game" "$work/run"
cp -r "$game/default" "$work/game/data"
cp "$game/System.ini" "$work/game/"
for media in bmp wave bgm; do
  if [ -d "$game/$media" ]; then cp -r "$game/$media" "$work/game/"; fi
done
export XDG_RUNTIME_DIR="$work/run"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
input="$source/game/input/c01-1.input"
args="--fast --frames 600 --seed 7 --input $input"

SDL_VIDEODRIVER=dummy "$player" --game "$work/game" --headless $args --hash-log "$work/headless.txt" \
  "$work/game/data/stg4/$stage"
unset SDL_VIDEODRIVER
xvfb-run -a -s "-screen 0 800x600x24" "$player" --game "$work/game" $args --hash-log "$work/window.txt" \
  --screenshot "$work/shot.png" "$work/game/data/stg4/$stage"

lines=$(wc -l < "$work/headless.txt")
if [ "$lines" -lt 300 ]; then
  echo "only $lines frames of play were logged" >&2
  exit 1
fi
if ! cmp -s "$work/headless.txt" "$work/window.txt"; then
  echo "the windowed run played a different game:" >&2
  diff "$work/headless.txt" "$work/window.txt" | head -5 >&2
  exit 1
fi
# A blank frame packs into a couple of kilobytes; the sky, the ground, the
# hero and the caption into several.
size=$(wc -c < "$work/shot.png")
if [ "$size" -lt 5000 ]; then
  echo "the screenshot of the stage looks blank ($size bytes)" >&2
  exit 1
fi
