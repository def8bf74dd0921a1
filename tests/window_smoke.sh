#!/bin/sh
# Starts the player in a real window on a virtual X server, lets it run a
# second of frames and checks that it wrote a screenshot that is not blank and
# quit cleanly.
set -eu
player=$1
work=$2
game=$3
rm -rf "$work"
mkdir -p "$work/game" "$work/run"
# The demo game: its default data as the data, and its pictures, sounds and
# music.
cp -r "$game/default" "$work/game/data"
cp "$game/System.ini" "$work/game/"
for media in bmp wave bgm; do
  if [ -d "$game/$media" ]; then cp -r "$game/$media" "$work/game/"; fi
done
export XDG_RUNTIME_DIR="$work/run"
unset SDL_VIDEODRIVER
# The X and D-Bus client libraries keep allocations to the end of the
# process; the player's own leaks are checked by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 800x600x24" "$player" --game "$work/game" --frames 60 --screenshot "$work/shot.png"
test -s "$work/shot.png"
# The title draws its picture and the menu: a blank 640x480 frame packs into
# a couple of kilobytes, the title into far more. The demo starts on its own
# palette picture, not on the built-in palette.
size=$(wc -c < "$work/shot.png")
if [ "$size" -lt 8000 ]; then
  echo "the screenshot looks blank ($size bytes)" >&2
  exit 1
fi
grep -q "Mode : Window" "$work/game/Report_Game.txt"
if grep -q "Palette.bmp is missing" "$work/game/Report_Game.txt"; then
  echo "the demo started without its palette picture" >&2
  exit 1
fi

# A box on screen (the game folder has no System.ini) does not hold a quit
# request: asked to quit, the player ends within a few seconds.
rm "$work/game/System.ini"
xvfb-run -a -s "-screen 0 800x600x24" sh -c '
  "$0" --game "$1" &
  pid=$!
  sleep 4
  kill -TERM "$pid"
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; exit $?; }
    sleep 0.1
  done
  kill -KILL "$pid"
  echo "the player did not quit while its box was on screen" >&2
  exit 1' "$player" "$work/game"
grep -q "System.ini の読み込みに失敗しました！" "$work/game/Report_Game.txt"
