#!/bin/sh
# Starts the player in a real window on a virtual X server, lets it run a
# second of frames and checks that it wrote a screenshot that is not blank and
# quit cleanly.
set -eu
player=$1
work=$2
default_data=$3
rm -rf "$work"
mkdir -p "$work/game" "$work/run"
cp -r "$default_data" "$work/game/data"
export XDG_RUNTIME_DIR="$work/run"
unset SDL_VIDEODRIVER
# The X and D-Bus client libraries keep allocations to the end of the
# process; the player's own leaks are checked by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 800x600x24" "$player" --game "$work/game" --frames 60 --screenshot "$work/shot.png"
test -s "$work/shot.png"
# The title draws a picture and a line of text: a blank 640x480 frame packs
# into a couple of kilobytes, the title into far more.
size=$(wc -c < "$work/shot.png")
if [ "$size" -lt 8000 ]; then
  echo "the screenshot looks blank ($size bytes)" >&2
  exit 1
fi
grep -q "Mode : Window" "$work/game/Report_Game.txt"
