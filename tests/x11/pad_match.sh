#!/usr/bin/env bash
# pad_match.sh <pad_game> <screenshot-dir>: a four-seat match under Xvfb, seats 1 and 2 on the
# keyboard and seats 3 and 4 on two game controllers (virtual ones, which pad_game plugs in and
# flies). Every seat must take off; then the second pad is pulled out, and the HUD says so.
# Run inside with_x_server.sh xvfb 640x480.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); shots=$2
mkdir -p "$shots"
work=$(mktemp -d); trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/pads-failure.png" 2>/dev/null; cat "$work/out" >&2 || true; exit 1; }
xset r off 2>/dev/null || true
# The game looks for base/ beside its executable as well as in the start folder.
ln -s "$(dirname "$game")/../play/base" "$work/base"
cd "$work"
source "$here/game_screen.sh"

printf '[Settings]\r\nPlayers=4\r\nBots=0\r\nCollisions=0\r\nGraph=1\r\n\r\n[Controllers]\r\nSeat3=1\r\nSeat4=2\r\n' >kestrix.ini
"$game" >"$work/out" 2>"$work/stderr" &
pid=$!
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || fail "the game ended: $(cat "$work/stderr")"
  shot menu
  has_colour menu 200x80+270+110 'rgb(150,100,125)' && break
  sleep 0.2
done
has_colour menu 200x80+270+110 'rgb(150,100,125)' || fail "no menu after loading"
click_menu 400 150  # new game

wait_for() {
  for _ in $(seq 150); do grep -qx "$1" "$work/out" && return 0; sleep 0.1; done
  fail "pad_game never said \"$1\""
}
wait_for steer
# The keyboard seats climb meanwhile: seat 1 with W, seat 2 with the Up arrow.
xdotool keydown w keydown Up; sleep 2; xdotool keyup w keyup Up
wait_for unplugged
sleep 0.3
shot unplugged
cp "$work/unplugged.png" "$shots/pads-unplugged.png"

# Each seat: heading and height before and after; every one must have left the runway.
awk '/^seat/ { n[$2]++; if (n[$2] == 1) { a[$2] = $3; h[$2] = $4 } else { da = $3 - a[$2]; dh = $4 - h[$2];
       if (da < 0) da = -da; printf "seat %s turned %.1f degrees, rose %.2f\n", $2, da, dh; if (da < 5 && dh < 0.2) bad = bad " " $2 } }
     END { if (length(n) != 4) { print "not four seats"; exit 1 } if (bad != "") { print "seats that did not fly:" bad; exit 1 } }' "$work/out" ||
  fail "not every seat steered"
# The notice below the seats' rows, in the match colour.
has_colour unplugged 400x20+20+123 'rgb(100,200,50)' || fail "no notice on the HUD after the pad went"

# Out through the menu, the pad still plugged in: the game ends cleanly.
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape; sleep 0.2
click_menu 380 412
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not end after 'exit'"
code=0; wait $pid || code=$?; pid=
[ $code -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
echo "ok: four seats flew, two on the keyboard and two on controllers; the HUD named the pad pulled out"
