#!/usr/bin/env bash
# network_game.sh <kestrix> <kestrix-arena> <screenshot-dir>: two people, each at a computer of
# their own (two X displays, two game folders), play a network match of the real game: the host
# starts with --host and sees the joiner named on its menu, the joiner waits with --join, the
# host's "new game" starts the match on both screens, each person flies their own aircraft with
# their own first keys, and after 20 s both show the same places and keep the same recording,
# which replays as recorded. Then a second match whose joiner is killed midway: the host says so
# on its HUD and plays on to the end. Last, a joiner with nobody to join says so and ends with 1.
# Run inside with_x_server.sh xvfb 640x480 (the host's display); the joiner's is started here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); arena=$(realpath "$2"); shots=$3
mkdir -p "$shots"
work=$(mktemp -d)
host_pid= joiner_pid= second=
cleanup() {
  kill $host_pid $joiner_pid 2>/dev/null || true
  [ -n "$second" ] && kill "$second" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  DISPLAY=$A import -window root "$shots/network-failure-host.png" 2>/dev/null || true
  DISPLAY=$B import -window root "$shots/network-failure-joiner.png" 2>/dev/null || true
  for f in "$work"/*/stderr; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
}
A=$DISPLAY
fifo="$work/display"; mkfifo "$fifo"
Xvfb -noreset -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$fifo" >"$work/xvfb.log" 2>&1 &
second=$!
read -r -t 30 number <"$fifo" || fail "the joiner's X server did not start"
B=":$number"
DISPLAY=$B xset r off 2>/dev/null || true

source "$here/game_screen.sh"
pid=  # game_screen.sh's waits watch $pid: set to the game being looked at
keep() { cp "$work/$1.png" "$shots/network-$1.png"; }
menu_text='rgb(150,100,125)'
match_text='rgb(100,200,50)'
note_text='rgb(128,200,128)'
note='620x24+5+420'        # the line under the menu's items
timer='160x14+0+0'
places='300x120+250+200'
hud_notice='560x22+20+122'  # below the seats' rows
port=$((31000 + $$ % 1500))

# A game folder of its own per machine, with its own settings.
folder() {
  mkdir -p "$work/$1"
  ln -s "$(dirname "$game")/base" "$work/$1/base"
  printf '%b' "$2" >"$work/$1/kestrix.ini"
}
# Runs the game in a folder on a display: start <folder> <display> <arguments...>; sets $started.
start() {
  local dir=$1 display=$2; shift 2
  (cd "$work/$dir" && DISPLAY=$display exec "$game" "$@" 2>"$work/$dir/stderr") &
  started=$!
}
# Looks at a display: on <display> <function> <arguments...>
on() { local display=$1; shift; DISPLAY=$display "$@"; }

# Host and guest on their displays, the guest named on the host's menu, then the host's new game:
# start_match <suffix for the pictures>. The match is on the host's screen when it returns.
start_match() {
  start host "$A" --host --port "$port"; host_pid=$started
  pid=$host_pid; on "$A" wait_for "host_waiting$1" "$note" "$note_text" "the host's line saying it waits for players"
  start joiner "$B" --join "127.0.0.1:$port"; joiner_pid=$started
  pid=$joiner_pid; on "$B" wait_for "joiner_waiting$1" "$note" "$note_text" "the joiner's line saying it waits"
  # The host's line now names the guest with its round trip: it grows longer than the waiting one.
  pid=$host_pid
  for _ in $(seq 50); do
    on "$A" shot "host_joined$1"
    same_region "host_waiting$1" "host_joined$1" "$note" || break
    sleep 0.2
  done
  same_region "host_waiting$1" "host_joined$1" "$note" && fail "the host's menu line did not change when the guest joined"
  on "$A" click_menu 400 150  # new game, for both
  on "$A" wait_for "host_match$1" "$timer" "$match_text" "the match on the host's screen"
}
# The id of the message box with this caption on the joiner's display, once it shows, while the
# game ($pid) runs; empty when none comes. xdotool's search does not see SDL's message box
# window; the window tree does.
find_box() {
  local id=
  for _ in $(seq 100); do
    id=$(DISPLAY=$B xwininfo -root -tree | awk -v caption="\"$1\"" 'index($0, caption) { print $1; exit }')
    [ -n "$id" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  echo "$id"
}

settings='[Settings]\r\nPlayers=1\r\nBots=0\r\nCollisions=1\r\nGraph=1\r\nTimeLimit=2000\r\n'
folder host "$settings"'Player1=Hostess\r\n'
folder joiner "$settings"'Player1=Guest\r\n'

# --- The match ----------------------------------------------------------------------------------
start_match ""
keep joiner_waiting
keep host_joined
pid=$joiner_pid; on "$B" wait_for joiner_match "$timer" "$match_text" "the match on the joiner's screen"
# Each person takes off with their own first keys (W climbs), the guest a moment later.
DISPLAY=$A xdotool keydown w; sleep 0.6; DISPLAY=$B xdotool keydown w; sleep 1.2
DISPLAY=$A xdotool keyup w; sleep 0.4; DISPLAY=$B xdotool keyup w
sleep 0.5
on "$A" shot host_flying; keep host_flying
on "$B" shot joiner_flying; keep joiner_flying
on "$A" hold space 0.5
pid=$host_pid; on "$A" wait_for host_places "$places" "$match_text" "places on the host's screen"
pid=$joiner_pid; on "$B" wait_for joiner_places "$places" "$match_text" "places on the joiner's screen"
sleep 0.5
on "$A" shot host_places; keep host_places
on "$B" shot joiner_places; keep joiner_places
same_region host_places joiner_places "$places" || fail "the two screens show other places"
host_rec=$(ls "$work"/host/recordings/match-*.kxr 2>/dev/null | head -1)
joiner_rec=$(ls "$work"/joiner/recordings/match-*.kxr 2>/dev/null | head -1)
[ -n "$host_rec" ] && [ -n "$joiner_rec" ] || fail "no recording: $(ls -R "$work"/*/recordings 2>&1)"
cmp "$host_rec" "$joiner_rec" || fail "the two machines recorded other matches"
"$arena" --data "$(dirname "$game")" --replay "$host_rec" --check >"$work/check" 2>&1 || fail "the recording does not replay: $(cat "$work/check")"
echo "ok: a 20 s network match, the same places on both screens and the same recording, which replays"

# Both leave through the menu; the game goes on at each keyboard until then.
for who in host joiner; do
  display=$A; [ $who = joiner ] && display=$B
  pid=$host_pid; [ $who = joiner ] && pid=$joiner_pid
  on "$display" hold Escape 0.3
  on "$display" click_menu 380 412
  on "$display" ended "exit from the $who's menu"
done
host_pid= joiner_pid=

# --- A joiner lost midway -------------------------------------------------------------------------
rm -rf "$work"/host/recordings "$work"/joiner/recordings
start_match 2
sleep 2
kill -9 "$joiner_pid"; wait "$joiner_pid" 2>/dev/null || true; joiner_pid=
# After 3 s of silence the host says so, and its clock runs on.
on "$A" wait_for host_notice "$hud_notice" "$match_text" "the host's notice of the lost guest"
keep host_notice
grep -q "Guest has said nothing for 3 s" "$work/host/stderr" || fail "the host did not name the lost guest: $(cat "$work/host/stderr")"
on "$A" shot running1; sleep 1.3; on "$A" shot running2
same_region running1 running2 "$timer" && fail "the host's match stood still after the guest was lost"
on "$A" wait_for host_places2 "$places" "$match_text" "places after the guest was lost"
keep host_places2
on "$A" hold Escape 0.3
on "$A" click_menu 380 412
on "$A" ended "exit after the second match"
host_pid=
echo "ok: the joiner killed midway; the host named it on its HUD and played on to the places"

# --- The host leaves midway ------------------------------------------------------------------------
# Esc on the host ends the match for the joiner too, which says so in a box and goes on at its own
# keyboard; both keep the match as far as it went.
rm -rf "$work"/host/recordings "$work"/joiner/recordings
start_match 3
sleep 2
on "$A" hold Escape 0.3
pid=$joiner_pid; box=$(find_box Kestrix)
[ -n "$box" ] || fail "no box on the joiner's screen when the host left: $(cat "$work/joiner/stderr")"
DISPLAY=$B import -window root "$work/joiner_host_left.png"; keep joiner_host_left
# The box may take a while to take the focus: it is answered until it has gone.
for _ in $(seq 20); do
  DISPLAY=$B xwininfo -root -tree | grep -q '"Kestrix"' || break
  # Its OK button, centred at its foot.
  read -r bx by bw bh < <(DISPLAY=$B xwininfo -id "$box" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  DISPLAY=$B xdotool mousemove $((bx + bw / 2)) $((by + bh - 27)) click 1 2>/dev/null || true
  sleep 0.5
done
grep -q "the network match stopped: the host left the match" "$work/joiner/stderr" ||
  fail "the joiner did not say the host left: $(cat "$work/joiner/stderr")"
on "$B" wait_for joiner_after "$note" "$note_text" "the joiner's menu after the host left"
kill -0 "$joiner_pid" || fail "the joiner ended when the host left"
ls "$work"/joiner/recordings/match-*.kxr >/dev/null 2>&1 || fail "the joiner kept no recording of the match the host left"
for who in host joiner; do
  display=$A; [ $who = joiner ] && display=$B
  pid=$host_pid; [ $who = joiner ] && pid=$joiner_pid
  on "$display" click_menu 380 412
  on "$display" ended "exit from the $who's menu after the host left"
done
host_pid= joiner_pid=
echo "ok: the host left midway; the joiner said so in a box and went on at its own keyboard"

# --- Another game's models -------------------------------------------------------------------------
# A joiner whose model descriptions differ is refused in a line and a box before its screen changes,
# and ends with 1; the host names it and waits on.
start host "$A" --host --port "$port"; host_pid=$started
pid=$host_pid; on "$A" wait_for host_menu3 "$note" "$note_text" "the host's menu, the third time"
mkdir -p "$work/other/base"
cp -r "$(dirname "$game")/base/mesh" "$work/other/base/mesh"
for part in sound textures; do ln -s "$(dirname "$game")/base/$part" "$work/other/base/$part"; done
printf '\r\n; changed\r\n' >>"$(ls "$work"/other/base/mesh/*.ini | head -1)"
printf '%b' "$settings" >"$work/other/kestrix.ini"
start other "$B" --join "127.0.0.1:$port"; pid=$started
box=$(find_box Error)
[ -n "$box" ] || fail "no message box for a joiner with other models: $(cat "$work/other/stderr")"
DISPLAY=$B answer_box "$box"
code=0; wait $pid || code=$?; pid=
[ $code -eq 1 ] || fail "exit code $code for a joiner with other models"
grep -q "the host refuses: the joiner's models and descriptions differ" "$work/other/stderr" ||
  fail "no line saying the models differ: $(cat "$work/other/stderr")"
grep -q "is refused: the joiner's models and descriptions differ" "$work/host/stderr" ||
  fail "the host did not say whom it refused: $(cat "$work/host/stderr")"
pid=$host_pid
on "$A" hold Escape 0.3
on "$A" click_menu 380 412
on "$A" ended "exit after refusing a joiner"
host_pid=
echo "ok: a joiner with other models is refused in a line and a box, and ends with 1"

# --- Nobody to join ---------------------------------------------------------------------------------
# The box may take a while to show: it is answered until the game has gone.
start joiner "$B" --join "127.0.0.1:$((port + 1))"; pid=$started
box=$(find_box Error)
[ -n "$box" ] || fail "no message box when nobody answered"
DISPLAY=$B answer_box "$box"
code=0; wait $pid || code=$?; pid=
[ $code -eq 1 ] || fail "exit code $code when nobody answered"
grep -q "cannot join 127.0.0.1:$((port + 1)): no answer" "$work/joiner/stderr" || fail "no line saying nobody answered: $(cat "$work/joiner/stderr")"
echo "ok: a joiner with nobody to join says so in a line and a box, and ends with 1"
