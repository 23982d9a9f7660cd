#!/usr/bin/env bash
# installed_game.sh <bin-dir> <screenshot-dir>: the installed game as a new user meets it, under
# Xvfb (run inside with_x_server.sh xvfb 640x480): started from an empty folder with an empty
# home, the settings program and then the game both find the installed data, the first run makes
# ~/.local/share/kestrix with a default kestrix.ini, the game reaches its menu and leaves through
# Exit, and its settings land in that folder. Nothing is written into the installed tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "$1"); shots=$2
mkdir -p "$shots"
work=$(mktemp -d); pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/installed-failure.png" 2>/dev/null; exit 1; }
prefix=$(dirname "$bin")
export HOME=$work/home
unset XDG_DATA_HOME
mkdir -p "$HOME" "$work/somewhere"
cd "$work/somewhere"
user=$HOME/.local/share/kestrix
# Every file of the game's installed places with its checksum, to compare at the end.
snapshot() {
  find "$bin"/kestrix* "$prefix/share/kestrix" "$prefix/lib/kestrix" "$prefix/share/doc/kestrix" \
    \( -type f -o -type l \) -print0 | sort -z | xargs -0 sha1sum
}
before=$(snapshot)

# The settings program, first: it makes the user's folder and its default file.
source "$here/../../setup/tests/x11/start_setup.sh"
start_setup "$bin/kestrix_setup"
# The picture only once the window is shown and drawn.
for _ in $(seq 50); do xwininfo -id "$win" 2>/dev/null | grep -q IsViewable && break; sleep 0.1; done
sleep 1
import -window root "$shots/installed-setup.png"
kill $pid; wait $pid 2>/dev/null || true; pid=
[ -f "$user/kestrix.ini" ] || fail "the settings program made no $user/kestrix.ini"
[ "$(stat -c %a "$user")" = 700 ] || fail "$user is not the user's alone: $(stat -c %a "$user")"
grep -q '^FragLimit=100' "$user/kestrix.ini" || fail "the default file lacks the game's defaults: $(cat "$user/kestrix.ini")"
echo "ok: the settings program made $user/kestrix.ini with the game's defaults"

# The game, from the same folder, as a Russian player starts it (a locale this machine need not
# have): the menu in the installed catalog's Russian, then Exit.
source "$here/game_screen.sh"
env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 KESTRIX_TEXT_LOG="$work/texts" "$bin/kestrix" 2>"$work/stderr" &
pid=$!
menu=
for _ in $(seq 150); do
  kill -0 $pid 2>/dev/null || fail "the game ended: $(cat "$work/stderr")"
  shot menu
  if has_colour menu 200x80+270+110 'rgb(150,100,125)'; then menu=1; break; fi
  sleep 0.2
done
[ -n "$menu" ] || fail "no menu: $(cat "$work/stderr")"
cp "$work/menu.png" "$shots/installed-menu.png"
click_menu 430 190  # players: 2 -> 3, so the exit has something to write
click_menu 380 412  # exit
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not end after 'exit'"
code=0; wait $pid || code=$?; pid=
[ $code -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
tr -d '\r' <"$user/kestrix.ini" | grep -qx 'Players=3' || fail "the game's exit settings are not in $user/kestrix.ini"
iconv -f CP1251 -t UTF-8 "$work/texts" | grep -qx 'Новая игра' ||
  fail "the installed game did not find its Russian catalog: it drew $(iconv -f CP1251 -t UTF-8 "$work/texts" | tr '\n' '|')"
echo "ok: the installed game reached its menu in Russian from an empty home and kept its settings in $user"

[ "$(ls -A "$work/somewhere")" = "" ] || fail "files were written where the game was started: $(ls -A "$work/somewhere")"
[ "$before" = "$(snapshot)" ] || fail "the installed tree changed: $(diff <(echo "$before") <(snapshot) | head)"
echo "ok: nothing was written into the installed tree or the starting folder"
