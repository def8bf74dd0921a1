#!/bin/sh
# Packs the build it belongs to as a Debian package with CPack, unpacks the
# package into a scratch root and checks it as an installed game: the
# programs run, the demo game, desktop entry, icon, metainfo and manual pages
# are where the desktop and man look for them and pass their validators, and
# the unpacked player plays the unpacked demo to its first stage clear and
# plays its shipped replay through.
set -eu
cpack=$1
build=$2
work=$3
source=$4
app=io.github.ulvoran.Ulvoran
rm -rf "$work"
mkdir -p "$work/cpack" "$work/root" "$work/game" "$work/run"

fail() {
  echo "$*" >&2
  exit 1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/cpack/ulvoran_*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libsdl2 libfreetype libfluidsynth timgm6mb-soundfont libvorbisfile libogg libpng fonts-umeplus; do
  case "$depends" in
    *"$dep"*) ;;
    *) fail "the package does not depend on $dep: $depends" ;;
  esac
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"

# Nothing in the package is writable by anyone but its owner.
writable=$(dpkg-deb -c "$deb" | awk 'substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"')
[ -z "$writable" ] || fail "writable entries in the package: $writable"

"$root/usr/bin/ulvoran" --version | grep -q "^ulvoran " || fail "the packaged player does not run"
"$root/usr/bin/ulvoran-data" --help | grep -q "^usage: ulvoran-data" || fail "the packaged data tool does not run"

share=$root/usr/share
demo=$share/ulvoran/games/demo
for f in applications/$app.desktop metainfo/$app.metainfo.xml icons/hicolor/128x128/apps/$app.png \
  man/man6/ulvoran.6 man/man1/ulvoran-data.1; do
  [ -s "$share/$f" ] || fail "the package lacks usr/share/$f"
done
head -c 8 "$share/icons/hicolor/128x128/apps/$app.png" | od -An -c | grep -q "P   N   G" ||
  fail "the icon is not a PNG"
# The demo game as the build makes it, every file of it, and none of what a
# player run adds to a game folder.
(cd "$build/game" && find default bmp wave bgm user_data/rpl4 System.ini -type f) >"$work/built.txt"
[ -s "$work/built.txt" ] || fail "the build has no demo game"
while read -r f; do
  cmp -s "$build/game/$f" "$demo/$f" || fail "the packaged demo game lacks $f or differs in it"
done <"$work/built.txt"
for f in data Report_Game.txt; do
  [ ! -e "$demo/$f" ] || fail "the packaged demo game holds $f"
done

desktop=$share/applications/$app.desktop
desktop-file-validate "$desktop"
# The validators check each file alone; what ties them together is checked
# here: the entry starts the packaged player (its game browser lists the
# packaged demo, below), shows the packaged icon and is a game; the metainfo launches the entry and names
# this version.
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
if [ -z "$exec" ] || [ ! -f "$root/usr/bin/$exec" ] || [ ! -x "$root/usr/bin/$exec" ]; then
  fail "the desktop entry starts '$exec', which the package does not hold"
fi
grep -qx "Exec=ulvoran" "$desktop" || fail "the desktop entry does not start the player's game browser"
grep -qx "Icon=$app" "$desktop" || fail "the desktop entry does not show the icon $app"
grep -q '^Categories=\(.*;\)*Game;' "$desktop" || fail "the desktop entry is not in the category Game"
metainfo=$share/metainfo/$app.metainfo.xml
grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app.desktop"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release entry for $version"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
for page in man6/ulvoran.6 man1/ulvoran-data.1; do
  warnings=$(groff -man -ww -z "$share/man/$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# The unpacked demo, played where a player would: a folder of their own.
cp -r "$demo/." "$work/game/"
chmod -R u+w "$work/game"
cp -r "$work/game/default" "$work/game/data"
export XDG_RUNTIME_DIR="$work/run"
"$root/usr/bin/ulvoran" --game "$work/game" --headless --fast --seed 1 --frames 2400 \
  --input "$source/game/input/c01-1.input" "$work/game/data/stg4/c01-1.stg4_840"
grep -q "Stage clear" "$work/game/Report_Game.txt" ||
  { cat "$work/game/Report_Game.txt" >&2; fail "the packaged demo's first stage was not cleared"; }
outcome=$("$root/usr/bin/ulvoran" --game "$work/game" --headless --fast \
  --replay "$work/game/user_data/rpl4/c01-1.rpl4_840")
case "$outcome" in
  "cleared "*) ;;
  *) fail "the packaged replay of the first stage did not play to the clear: $outcome" ;;
esac

# The demo as the desktop entry reaches it: the player started with no
# game, in a folder that is no game, opens its game browser, where the
# installed demo is the only game; button 1 plays it. Its folder cannot be
# written by its player (root can, so root plays as nobody): its data, saves
# and report go to the player's own folder, and nothing under the install
# folder changes.
mkdir -p "$work/home" "$work/elsewhere"
chmod 0777 "$work/home" "$work/run" "$work/elsewhere"
chmod -R a-w "$root/usr/share/ulvoran"
chmod a+rx "$work"
printf '10 0 1\n11 0 0\n' >"$work/pick.input"
as=""
[ "$(id -u)" = 0 ] && as="setpriv --reuid=65534 --regid=65534 --clear-groups"
(cd "$root" && find usr/share/ulvoran | sort) >"$work/installed-before.txt"
(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/share" ULVORAN_GAME_PATH="" \
  $as "$root/usr/bin/ulvoran" --headless --fast --frames 20 --play-frames 30 --answer yes --input "$work/pick.input") ||
  fail "the game browser of the installed player did not run"
(cd "$root" && find usr/share/ulvoran | sort) >"$work/installed-after.txt"
cmp -s "$work/installed-before.txt" "$work/installed-after.txt" || fail "the player wrote under the install folder"
own=$work/home/share/ulvoran/demo
[ -s "$own/data/System.dat" ] || fail "the installed demo was not played from the player's own folder"
[ -d "$own/user_data/story" ] || fail "the installed demo's saves are not in the player's own folder"
grep -q "kept in $own" "$own/Report_Game.txt" || fail "the report does not say where the demo is kept"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game browser wrote into the folder it was started in"
chmod -R u+w "$root/usr/share/ulvoran"
echo "$deb: checked"
