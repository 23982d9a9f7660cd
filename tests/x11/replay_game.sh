#!/usr/bin/env bash
# replay_game.sh <kestrix> <screenshot-dir>: a person plays a match against the sample bot in the
# real game under Xvfb, pausing it once, until the time runs out; the game keeps the match in
# recordings/. Then kestrix --replay plays it back without the bot's plug-in: paused, sped up, to
# the same places table, pixel for pixel, and Esc leaves with the settings file untouched and
# nothing new recorded. Run inside with_x_server.sh xvfb 640x480.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); shots=$2
mkdir -p "$shots"
work=$(mktemp -d); trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/replay-failure.png" 2>/dev/null; exit 1; }
xset r off 2>/dev/null || true
ln -s "$(dirname "$game")/base" "$work/base"
ln -s "$(dirname "$game")/kite.so" "$work/kite.so"
cd "$work"

source "$here/game_screen.sh"
keep() { cp "$work/$1.png" "$shots/replay-$1.png"; }
# The same text of one colour in a region of two pictures: an aircraft's flame flickers over it
# from frame to frame, since flames are drawn at random, but never in the text's colour.
same_text() {
  local name
  for name in "$1" "$2"; do
    convert "$work/$name.png" -crop "$3" +repage -fuzz 4% -fill black +opaque "$4" -fill white -opaque "$4" "$work/$name-text.png"
  done
  [ "$(compare -metric AE "$work/$1-text.png" "$work/$2-text.png" null: 2>&1 || true)" = "0" ]
}

menu_text='rgb(150,100,125)'
match_text='rgb(100,200,50)'
timer='160x14+0+0'
places='300x120+250+200'

# --- The match, as a person plays it ---------------------------------------------------------
printf '[Settings]\r\nPlayers=1\r\nBots=1\r\nCollisions=1\r\nGraph=1\r\nTimeLimit=800\r\n' >kestrix.ini
"$game" >"$work/stdout" 2>"$work/stderr" &
pid=$!
wait_for menu 200x80+270+110 "$menu_text" "menu after loading"
click_menu 400 150
sleep 0.5
hold w 1.2
hold space 0.6
xdotool key Pause; sleep 1.0; xdotool key Pause
hold s 0.5
hold space 0.4
wait_for original "$places" "$match_text" "places table when the time ran out"
sleep 0.5; shot original; keep original
hold Escape 0.3
click_menu 380 412
ended "exit"
recordings=(recordings/match-*.kxr)
[ ${#recordings[@]} -eq 1 ] && [ -f "${recordings[0]}" ] || fail "the game kept ${#recordings[@]} recordings: $(ls -la recordings 2>&1)"
recording=${recordings[0]}
cp kestrix.ini settings-before
echo "ok: a match against the bot, paused once, kept as $recording"

# --- The replay, without the bot's plug-in --------------------------------------------------
rm kite.so
"$game" --replay "$recording" >"$work/stdout" 2>"$work/stderr" &
pid=$!
wait_for start "$timer" "$match_text" "HUD in the replay"
keep start
has_colour start '400x20+15+145' "$match_text" || fail "no replay line on the HUD"
xdotool key Pause; sleep 0.3
shot paused1; sleep 1.0; shot paused2
keep paused1
same_region paused1 paused2 "$timer" || fail "the replay's timer ran while paused"
xdotool key Pause; sleep 0.2
xdotool key equal; xdotool key equal
sleep 0.8; shot faster; keep faster
wait_for replayed "$places" "$match_text" "places table at the end of the replay"
sleep 0.5; shot replayed; keep replayed
same_text original replayed "$places" "$match_text" || fail "the replay ended in another places table than the match"
same_text original replayed '560x60+0+0' 'rgb(200,50,150)' || fail "the replay's seat rows ended otherwise"
hold Escape 0.3
ended "Esc in the replay"
grep -q "the replay ended as recorded; seats by place:" "$work/stdout" || fail "no verdict: $(cat "$work/stdout" "$work/stderr")"
cmp -s kestrix.ini settings-before || fail "the replay wrote the settings"
[ "$(ls recordings | wc -l)" -eq 1 ] || fail "the replay recorded: $(ls recordings)"
echo "ok: the replay paused, sped up and ended in the same places: $(cat "$work/stdout")"

# --- A recording that is not one -------------------------------------------------------------
printf 'not a match' >broken.kxr
"$game" --replay broken.kxr >"$work/stdout" 2>"$work/stderr" &
pid=$!
for _ in $(seq 50); do grep -q . "$work/stderr" && break; sleep 0.1; done
grep -qx "kestrix: broken.kxr: not a Kestrix recording" "$work/stderr" || fail "unclear error: $(cat "$work/stderr")"
# The same line in a message box, for a player who started it from a file manager; OK closes it.
sleep 0.5; shot refused; keep refused
xdotool mousemove 318 198; sleep 0.2; xdotool click 1
for _ in $(seq 30); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the message box did not close on OK"
code=0; wait $pid || code=$?; pid=
[ $code -eq 1 ] || fail "a broken recording gave exit code $code"
echo "ok: a broken recording is refused in one line"
