#!/usr/bin/env bash
# play_match.sh <kestrix> <screenshot-dir>: a person at the keyboard plays the real game under
# Xvfb: the menu, a two-player match flown and fired with seat 1's keys, pause, Esc to the menu,
# continue, and exit with the settings saved; then a four-player match that runs out of time and
# shows the places, and the about screen; then a hand-edited settings file with numbers the game
# cannot play. Run inside with_x_server.sh xvfb 640x480.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); shots=$2
mkdir -p "$shots"
work=$(mktemp -d); trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/play-failure.png" 2>/dev/null; exit 1; }
xset r off 2>/dev/null || true
ln -s "$(dirname "$game")/base" "$work/base"
cd "$work"

source "$here/game_screen.sh"
keep() { cp "$work/$1.png" "$shots/play-$1.png"; }
start_game() {
  printf '%b' "$1" >"$work/kestrix.ini"
  "$game" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || fail "the game ended: $(cat "$work/stderr")"
    shot menu
    has_colour menu 200x80+270+110 'rgb(150,100,125)' && return 0  # "Новая игра" is drawn
    sleep 0.2
  done
  fail "no menu after loading"
}

menu_text='rgb(150,100,125)'
timer='160x14+0+0'  # the HUD's timer, top left
continue_item='160x22+270+74'

# --- A two-player match ---------------------------------------------------------------------
start_game '[Settings]\r\nPlayers=2\r\nBots=0\r\nCollisions=0\r\nGraph=1\r\nVolume=80\r\n'
keep menu
has_colour menu "$continue_item" "$menu_text" && fail "'continue' offered before any match"
# Players 2 -> 3 -> 4 -> 1 -> 2; one bot (no plug-in here, so the match drops it); collisions on;
# graphics 1 -> 2.
for _ in 1 2 3 4; do click_menu 430 190; done
click_menu 430 365
click_menu 435 275
click_menu 430 320
click_menu 400 150  # new game
sleep 1
shot start
keep start
has_colour start "$timer" 'rgb(100,200,50)' || fail "no HUD timer in the match"

# Seat 1 (W climbs) takes off: its red aircraft shows above the start line.
# Red pixels above the start line (the HUD's rows excluded), counted.
reddish() {
  convert "$work/$1.png" -crop 640x370+0+60 +repage -fx 'r>0.45&&g<0.3&&b<0.3' -format '%[fx:round(mean*w*h)]' info:
}
[ "$(reddish start)" -le 2 ] || fail "red above the start line before anyone flew"
xdotool keydown w; sleep 1.5; xdotool keyup w; sleep 1.0
shot flying
keep flying
red=$(reddish flying)
[ "$red" -ge 15 ] || fail "seat 1 did not take off ($red red pixels)"

# Seat 2 takes its rockets (Delete) and fires one (Shift) from where it stands, once its first
# five seconds of protection are over: the rocket's yellow glow sets off along the runway.
yellowish() {
  convert "$work/$1.png" -crop 640x140+0+340 +repage -fx 'r>0.8&&g>0.75&&b<0.45' -format '%[fx:round(mean*w*h)]' info:
}
sleep 2.5
shot before_fire
hold Delete 0.3
sleep 0.4
hold Shift_L 0.3
shot firing
keep firing
fired=$(yellowish firing); before=$(yellowish before_fire)
[ "$fired" -ge $((before + 200)) ] || fail "seat 2 fired no rocket ($fired yellow pixels, $before before)"

# Pause stops the clock; Pause again lets it run.
xdotool key Pause; sleep 0.3
shot paused1; sleep 1.3; shot paused2
same_region paused1 paused2 "$timer" || fail "the timer ran while paused"
xdotool key Pause; sleep 0.3
shot running1; sleep 1.3; shot running2
same_region running1 running2 "$timer" && fail "the timer stood still after the pause ended"

# Esc leaves to the menu, now with "continue"; continue goes back to the same match.
hold Escape 0.3
shot menu2
keep menu2
has_colour menu2 "$continue_item" "$menu_text" || fail "no 'continue' after Esc"
click_menu 405 110
shot resumed1; sleep 1.3; shot resumed2
same_region resumed1 resumed2 "$timer" && fail "the match did not go on after 'continue'"

# Exit through the menu: the game ends and keeps the menu's settings.
hold Escape 0.3
click_menu 380 412
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not end after 'exit'"
code=0; wait $pid || code=$?; pid=
[ $code -eq 0 ] || fail "exit code $code"
ini=$(tr -d '\r' <"$work/kestrix.ini")
for line in Collisions=1 Players=2 Bots=0 Volume=80 Graph=2; do
  grep -qx "$line" <<<"$ini" || fail "kestrix.ini lacks $line: $ini"
done
echo "ok: menu, a two-player match, pause, Esc, continue and exit with the settings saved"

# --- Four players until the time runs out, then the about screen ----------------------------
start_game '[Settings]\r\nPlayers=4\r\nBots=0\r\nTimeLimit=300\r\nGraph=2\r\n'
click_menu 400 150
sleep 1
shot four
keep four
# One HUD row per seat, 20 lines of the overlay apart.
for row in 0 1 2 3; do
  has_colour four "60x14+20+$((26 + row * 23))" 'rgb(200,50,150)' || fail "no HUD row for seat $((row + 1))"
done
sleep 3
shot places
keep places
has_colour places '300x120+250+200' 'rgb(100,200,50)' || fail "no places table after the time ran out"
hold Escape 0.3
click_menu 385 235  # about
shot about
keep about
has_colour about '500x200+40+100' 'rgb(128,200,128)' || fail "no about screen"
click_menu 100 500  # a click anywhere returns to the menu
shot menu3
has_colour menu3 200x80+270+110 "$menu_text" || fail "no menu after the about screen"
click_menu 380 412
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not end the second time"
pid=
echo "ok: four seats on the HUD, the places table when time ran out, the about screen"

# --- A hand-edited file with numbers out of every range ---------------------------------------
# Nine people, seven bots, graphics level 3, volume 250, negative limits: the game plays four seats
# at graphics 2 and writes back what it played.
start_game '[Settings]\r\nPlayers=9\r\nBots=7\r\nGraph=3\r\nVolume=250\r\nTimeLimit=-5\r\nFragLimit=-3\r\n'
click_menu 400 150
sleep 2
kill -0 $pid 2>/dev/null || fail "the game ended in a match from a hand-edited file: $(cat "$work/stderr")"
shot edited
keep edited
for row in 0 1 2 3; do
  has_colour edited "60x14+20+$((26 + row * 23))" 'rgb(200,50,150)' || fail "no HUD row for seat $((row + 1))"
done
has_colour edited "60x14+20+$((26 + 4 * 23))" 'rgb(200,50,150)' && fail "a fifth HUD row"
hold Escape 0.3
click_menu 380 412
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not end the third time"
code=0; wait $pid || code=$?; pid=
[ $code -eq 0 ] || fail "exit code $code"
ini=$(tr -d '\r' <"$work/kestrix.ini")
for line in Players=4 Bots=0 Volume=100 Graph=2; do
  grep -qx "$line" <<<"$ini" || fail "kestrix.ini lacks $line: $ini"
done
echo "ok: a hand-edited file out of range plays four seats and is written back in range"
