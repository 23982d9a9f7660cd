#!/usr/bin/env bash
# install_tree.sh <build-dir> <source-dir> <screenshot-dir>: `cmake --install` into a temporary
# prefix, the tree moved elsewhere, and then used as a player and a bot author would: the desktop
# files validate, the game and the settings program run from it (installed_game.sh, under Xvfb),
# the installed arena plays the installed sample bot and films a recorded match, and a bot builds
# against the installed SDK with pkg-config alone. Run inside with_x_server.sh xvfb 640x480.
set -euo pipefail
build=$(realpath "$1"); source=$(realpath "$2"); shots=$3
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || fail "install: $(tail "$work/install.log")"
mv "$work/prefix" "$work/moved"
tree=$work/moved
for f in games/kestrix games/kestrix_setup games/kestrix-arena libexec/kestrix/kestrix-film \
         share/kestrix/base/textures/textures.ini \
         lib/kestrix/bots/kite.so include/kestrix/kestrix_bot.h share/pkgconfig/kestrix-bot.pc \
         share/applications/org.kestrix.Kestrix.desktop share/applications/org.kestrix.KestrixSetup.desktop \
         share/applications/org.kestrix.KestrixReplay.desktop share/mime/packages/org.kestrix.Kestrix.xml \
         share/metainfo/org.kestrix.Kestrix.metainfo.xml share/icons/hicolor/256x256/apps/org.kestrix.Kestrix.png \
         share/icons/hicolor/16x16/apps/org.kestrix.Kestrix.png share/man/man6/kestrix.6.gz \
         share/man/man6/kestrix_setup.6.gz share/man/man6/kestrix-arena.6.gz share/doc/kestrix/copyright \
         share/locale/ru/LC_MESSAGES/kestrix.mo share/locale/en/LC_MESSAGES/kestrix.mo \
         share/locale/ru/LC_MESSAGES/kestrix_setup.mo share/locale/en/LC_MESSAGES/kestrix_setup.mo \
         share/doc/kestrix/readme.txt share/doc/kestrix/readme.en.txt share/doc/kestrix/readme.en.htm; do
  [ -e "$tree/$f" ] || fail "the install lacks $f"
done
[ -z "$(find "$tree" -name .generated)" ] || fail "build stamps were installed"
echo "ok: every part installed"

desktop-file-validate "$tree"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$tree/share/metainfo/org.kestrix.Kestrix.metainfo.xml" || fail "appstreamcli validate"
# A file manager knows a recording by its name and by its first bytes, and opens it in the replay.
cp -r "$tree/share/mime" "$work/mime"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
grep -q "application/x-kestrix-recording:\*\.kxr" "$work/mime/globs2" || fail "no glob for recordings: $(cat "$work/mime/globs2")"
grep -q "x-kestrix-recording" "$work/mime/magic" || fail "no magic for recordings"
grep -qx "MimeType=application/x-kestrix-recording;" "$tree/share/applications/org.kestrix.KestrixReplay.desktop" \
  || fail "the replay entry does not open recordings"
for page in "$tree"/share/man/man6/*.6.gz; do
  warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff on $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for program in kestrix kestrix_setup kestrix-arena; do
  "$tree/games/$program" --version | grep -qx "$program [0-9.]*" || fail "$program --version"
  "$tree/games/$program" --help | grep -q "^usage: $program" || fail "$program --help"
done
echo "ok: the desktop entries, the metainfo and the manual pages validate; --help and --version answer"

# The game and the settings program, as a new user.
bash "$source/tests/x11/installed_game.sh" "$tree/games" "$shots"

# The installed arena with the installed sample bot, from a folder that holds nothing.
mkdir "$work/empty"
(cd "$work/empty" && HOME=$work/empty "$tree/games/kestrix-arena" --bot "$tree/lib/kestrix/bots/kite.so" --idle 1 \
  --minutes 1 >"$work/arena.out") || fail "the installed arena: $(cat "$work/arena.out")"
grep -q 'kite.so' "$work/arena.out" || fail "the arena named no kite.so: $(cat "$work/arena.out")"
echo "ok: the installed arena plays the installed sample bot"

# The installed arena films a recorded match through its helper, found from the moved tree.
(cd "$work/empty" && "$tree/games/kestrix-arena" --film "$work/film.mp4" \
  --replay "$source/tests/data/recordings/kites-two-seats-graphics2.kxr" --to 1 --size 160x120 2>"$work/film.err") \
  || fail "the installed arena's film: $(cat "$work/film.err")"
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$work/film.mp4")" = 50 ] \
  || fail "the installed arena's film is not 50 pictures"
echo "ok: the installed arena films a recorded match"

# A bot author's build: the header through pkg-config and nothing else.
cflags=$(PKG_CONFIG_PATH=$tree/share/pkgconfig pkg-config --cflags kestrix-bot)
cc -std=c99 -shared -fPIC $cflags "$source/bots/kite.c" -o "$work/mybot.so" -lm || fail "building a bot with $cflags"
(cd "$work/empty" && "$tree/games/kestrix-arena" --bot "$work/mybot.so" --minutes 1 >"$work/arena2.out") \
  || fail "the arena with the bot built against the installed SDK: $(cat "$work/arena2.out")"
echo "ok: a bot builds against the installed SDK with pkg-config alone ($cflags) and plays"
