#!/usr/bin/env bash
# game_display.sh <kestrix> <screenshot-dir> <xvfb|dummy> <crashing-plugin.so>: the three ways the
# game shows itself.
# A table of settings files (no Display key, each way, junk) gives the window the game makes (its
# size and place) and the screen's mode while it plays and after it has gone: only "fullscreen"
# switches the mode, and the desktop's mode is back afterwards. Alt+Enter flips between a window
# and full screen and the way shown is written back on leaving; a window that loses the focus
# stops the match clock, and a box (a plug-in that crashed) stays centred and above a window. Run
# inside with_x_server.sh at 1024x768: under Xvfb, whose one mode is
# its size, or under Xorg's dummy driver, which really switches modes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "$1"); shots=$2; server=$3; crashing=$(realpath "$4")
folder=$(dirname "$game")
mkdir -p "$shots"
work=$(mktemp -d); pid=; other=
trap 'kill $pid $other 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && import -window root "$shots/display-failure.png" 2>/dev/null; exit 1; }
xset r off 2>/dev/null || true
ln -s "$folder/base" "$work/base"
cd "$work"
source "$here/game_screen.sh"
# Pictures go straight to the screenshots here: the screen is not game_screen.sh's 640 x 480.
shot() { import -window root "$shots/display-$1.png"; }

screen_mode() { xrandr 2>/dev/null | sed -nE 's/.* current ([0-9]+) x ([0-9]+).*/\1x\2/p'; }
game_window() { xwininfo -root -tree | awk '/"KestrixGame"/ { print $1; exit }'; }
# The game window's size and place as WxH+X+Y.
geometry() { xwininfo -id "$(game_window)" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
  /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w "x" h "+" x "+" y }'; }
# A click at a point of the menu's 800 x 600 frame, wherever and however large the window is.
click_frame() {
  local g; g=$(geometry)
  local w=${g%%x*} rest=${g#*x}; local h=${rest%%+*}; rest=${rest#*+}; local x0=${rest%%+*} y0=${rest#*+}
  xdotool mousemove $((x0 + $1 * w / 800)) $((y0 + $2 * h / 600)); sleep 0.3
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.4
}
start() {  # start <kestrix.ini text>
  printf "$1" >kestrix.ini
  rm -f texts
  KESTRIX_TEXT_LOG="$work/texts" "$game" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 100); do
    [ -n "$(game_window)" ] && grep -q 'Exit' texts 2>/dev/null && break
    kill -0 $pid 2>/dev/null || fail "the game ended: $(cat "$work/stderr")"
    sleep 0.2
  done
  grep -q 'Exit' texts 2>/dev/null || fail "no menu: $(cat "$work/stderr")"
  sleep 0.5
}
leave() {  # leave through the menu's exit item
  click_frame 380 412
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "the game did not end after exit"
  code=0; wait $pid || code=$?; pid=
  [ $code -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
}
written() { tr -d '\r' <kestrix.ini | sed -n 's/^Display=//p'; }

desktop=$(screen_mode)
[ "$desktop" = 1024x768 ] || fail "the server's mode is $desktop, not 1024x768"
# Full screen at a mode the server can set: its only one under Xvfb, a smaller one under the dummy.
full=1024x768; [ "$server" = dummy ] && full=800x600

# <Display value> <Resolution> <window while playing> <mode while playing> <written back>
cases=(
  "|$full|$full+0+0|$full|fullscreen"
  "fullscreen|$full|$full+0+0|$full|fullscreen"
  "FullScreen|$full|$full+0+0|$full|fullscreen"
  "desktop|640x480|1024x768+0+0|1024x768|desktop"
  "window|640x480|640x480+192+144|1024x768|window"
  "Window|800x600|800x600+112+84|1024x768|window"
  "sideways|$full|$full+0+0|$full|fullscreen"
)
for row in "${cases[@]}"; do
  IFS='|' read -r value resolution want_window want_mode want_written <<<"$row"
  ini='[Settings]\r\nResolution='"$resolution"'\r\n'
  [ -n "$value" ] && ini="$ini"'Display='"$value"'\r\n'
  start "$ini"
  [ "$(geometry)" = "$want_window" ] || fail "Display=$value: the window is $(geometry), not $want_window"
  [ "$(screen_mode)" = "$want_mode" ] || fail "Display=$value: the screen's mode is $(screen_mode), not $want_mode"
  leave
  [ "$(screen_mode)" = "$desktop" ] || fail "Display=$value: the desktop's mode $desktop did not come back: $(screen_mode)"
  [ "$(written)" = "$want_written" ] || fail "Display=$value: wrote back Display=$(written), not $want_written"
  echo "ok: Display=${value:-(none)}, Resolution=$resolution: $want_window, mode $want_mode, written back $want_written"
done

# Alt+Enter: a window flips to full screen at the desktop's mode and back, laid out for each size;
# what was shown last is written back.
start '[Settings]\r\nResolution=640x480\r\nDisplay=window\r\n'
xdotool key alt+Return; sleep 1.5
[ "$(geometry)" = 1024x768+0+0 ] || fail "Alt+Enter from a window gave $(geometry)"
shot desktop-menu
xdotool key alt+Return; sleep 1.5
[ "$(geometry)" = 640x480+192+144 ] || fail "Alt+Enter back gave $(geometry)"
xdotool key alt+Return; sleep 1.5
leave
[ "$(written)" = desktop ] || fail "after Alt+Enter to full screen the file says Display=$(written)"
start '[Settings]\r\nResolution='"$full"'\r\n'
xdotool key alt+Return; sleep 1.5
[ "$(geometry)" = "${full}+$(( (1024 - ${full%x*}) / 2 ))+$(( (768 - ${full#*x}) / 2 ))" ] ||
  fail "Alt+Enter from full screen gave $(geometry)"
[ "$(screen_mode)" = "$desktop" ] || fail "a window left the screen in mode $(screen_mode)"
leave
[ "$(written)" = window ] || fail "after Alt+Enter to a window the file says Display=$(written)"
echo "ok: Alt+Enter flips between a window and full screen, and the way shown is written back"

# A match at the desktop's own mode, as a picture.
start '[Settings]\r\nResolution=640x480\r\nDisplay=desktop\r\n'
click_frame 400 150
sleep 2
shot desktop-match
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape; sleep 0.5
leave

# A window that loses the focus: the match clock stands until the focus is back.
start '[Settings]\r\nResolution=640x480\r\nDisplay=window\r\nTimeLimit=60000\r\n'
click_frame 400 150
sleep 2
shot window-match
timer() { iconv -f CP1251 -t UTF-8 texts | sed -nE 's/^Timer: ([0-9]+):([0-9]+):([0-9]+)$/\1 \2 \3/p' | tail -n 1 |
  awk '{ print $1 * 3600 + $2 * 60 + $3 }'; }
# Resized, the picture follows the window to its far corner (the screen around it is black).
xdotool windowsize "$(game_window)" 800 400; sleep 1.5
[ "$(geometry)" = 800x400+192+144 ] || fail "the window did not take the new size: $(geometry)"
shot window-resized
corner=$(convert "$shots/display-window-resized.png" -crop 1x1+$((192 + 790))+$((144 + 390)) -format '%[fx:int(255*(r+g+b))]' info:)
[ "$corner" -gt 30 ] || fail "the picture did not follow the window to its corner (it is black there)"
echo "ok: a resized window's picture follows it"
# The clock is read once the other window has the focus, however long it takes to appear.
xmessage -geometry +0+0 "another window" & other=$!
message=
for _ in $(seq 100); do
  message=$(xwininfo -root -tree | awk '/"xmessage"/ { print $1; exit }')
  [ -n "$message" ] && xdotool windowfocus "$message" 2>/dev/null && break
  sleep 0.1
done
[ -n "$message" ] || fail "the other window did not appear"
sleep 0.5
before=$(timer)
sleep 4
[ "$(geometry)" = 800x400+192+144 ] || fail "losing the focus changed the window: $(geometry)"
[ "$(screen_mode)" = "$desktop" ] || fail "losing the focus changed the mode: $(screen_mode)"
xdotool windowfocus "$(game_window)"; sleep 0.5
after=$(timer)
kill $other; other=
# Four seconds away and half a second back: the clock may move by a second at most, not by four.
[ $((before - after)) -le 1 ] || fail "the match clock ran while the window was in the background: $before s, then $after s"
echo "ok: a window in the background stops the match clock ($before s left, then $after s, 4.5 s later)"
hold Escape 0.3
sleep 0.5
leave

# A plug-in that crashes ends the game with a box: over a window, centred on it and above it.
cp "$crashing" "$work/crashes.so"
start '[Settings]\r\nResolution=640x480\r\nDisplay=window\r\nPlayers=1\r\nBots=1\r\n'
click_frame 400 150
box=
for _ in $(seq 100); do
  box=$(xwininfo -root -tree | awk '/"Bot error"/ { print $1; exit }')
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no box for the crashed plug-in: $(cat "$work/stderr")"
for _ in $(seq 50); do grep -q IsViewable <<<"$(xwininfo -id "$box" 2>/dev/null)" && break; sleep 0.1; done
shot bot-error-window
read -r bx bw < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ { x = $NF } /^ *Width:/ { w = $NF } END { print x, w }')
[ $(((2 * bx + bw) - (2 * 192 + 640))) -le 4 ] && [ $(((2 * 192 + 640) - (2 * bx + bw))) -le 4 ] ||
  fail "the box (${bw} wide at x $bx) is not centred on the window at 192, 640 wide"
order=$(xwininfo -root -tree | awk '/"Bot error"/ { print "box"; exit } /"KestrixGame"/ { print "game"; exit }')
[ "$order" = box ] || fail "the box lies below the game's window"
answer_box "$box"
code=0; wait $pid || code=$?; pid=
[ $code -eq 1 ] || fail "exit code $code after the plug-in's crash, expected 1"
echo "ok: a window's box is centred on it and above it"
echo "the game shows itself in each of the three ways"
