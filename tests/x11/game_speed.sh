#!/usr/bin/env bash
# game_speed.sh <kestrix> <screenshot-dir>: the real game under Xvfb with vertical sync off, as a
# fast machine runs it, plays a match against the sample bot for 30 s of wall time; the match time
# its recording holds must be those 30 s within 3 %, and the recording must replay exactly in
# kestrix-arena --check. Run inside with_x_server.sh xvfb 640x480.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); shots=$2
folder=$(dirname "$game")
mkdir -p "$shots"
work=$(mktemp -d); trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/speed-failure.png" 2>/dev/null; exit 1; }
xset r off 2>/dev/null || true
ln -s "$folder/base" "$work/base"
ln -s "$folder/kite.so" "$work/kite.so"
cd "$work"

source "$here/game_screen.sh"
keep() { cp "$work/$1.png" "$shots/speed-$1.png"; }

menu_text='rgb(150,100,125)'
match_text='rgb(100,200,50)'
timer='160x14+0+0'
match_seconds=30

# --- The match, unthrottled ------------------------------------------------------------------
# The time limit lies far beyond the half minute played, so only Esc ends the match.
printf '[Settings]\r\nPlayers=1\r\nBots=1\r\nCollisions=0\r\nGraph=1\r\nVSync=0\r\nTimeLimit=600000\r\n' >kestrix.ini
"$game" >"$work/stdout" 2>"$work/stderr" &
pid=$!
wait_for menu 200x80+270+110 "$menu_text" "menu after loading"
# "New game" as click_menu presses it, but the clock is read as the button comes up, since the menu
# acts on the release; click_menu's pause after it would count as match time that never ran.
xdotool mousemove $((400 * 640 / 800)) $((150 * 480 / 600)); sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
start=$(date +%s.%N)
sleep 0.5
hold w 1.2
hold space 0.6
shot match; keep match
has_colour match "$timer" "$match_text" || fail "no HUD timer in the match"
# Then nobody touches anything until the half minute is over.
sleep "$(awk -v s="$start" -v now="$(date +%s.%N)" -v n=$match_seconds 'BEGIN { r = s + n - now; print (r > 0 ? r : 0) }')"
kill -0 $pid 2>/dev/null || fail "the game ended during the match: $(cat "$work/stderr")"
xdotool keydown Escape
stop=$(date +%s.%N)
sleep 0.3; xdotool keyup Escape; sleep 0.2
wait_for menu-again 200x80+270+110 "$menu_text" "menu after Esc"
click_menu 380 412
ended "exit"
recordings=(recordings/match-*.kxr)
[ ${#recordings[@]} -eq 1 ] && [ -f "${recordings[0]}" ] || fail "the game kept ${#recordings[@]} recordings: $(ls -la recordings 2>&1)"
recording=${recordings[0]}

# --- Its match time against the wall clock ---------------------------------------------------
code=0
"$folder/kestrix-arena" --data "$folder" --replay "$recording" --check >"$work/check" 2>&1 || code=$?
[ $code -eq 0 ] || fail "the recording does not replay as played (exit code $code): $(cat "$work/check")"
line=$(grep -E ': [0-9]+ frames replayed, [0-9.]+ s of match time$' "$work/check") ||
  fail "no frames and match time from the check: $(cat "$work/check")"
frames=$(sed -E 's/.*: ([0-9]+) frames replayed, .*/\1/' <<<"$line")
seconds=$(sed -E 's/.* frames replayed, ([0-9.]+) s of match time$/\1/' <<<"$line")
summary=$(awk -v f="$frames" -v s="$seconds" -v a="$start" -v b="$stop" 'BEGIN {
  wall = b - a
  printf "%d frames, %.2f s of match time in %.2f s of wall time, %.1f frames a second, ratio %.4f", f, s, wall, f / wall, s / wall
}')
echo "speed: $summary"
awk -v s="$seconds" -v a="$start" -v b="$stop" 'BEGIN { wall = b - a; d = (s - wall) / wall; exit !(d <= 0.03 && d >= -0.03) }' ||
  fail "the match ran at another speed than the wall clock: $summary"
echo "ok: the unthrottled match kept the wall clock's pace"
