#!/usr/bin/env bash
# game_window.sh <kestrix> <screenshot-dir>: the real game under Xvfb, as a player starts it.
# Run inside with_x_server.sh xvfb 640x480.
#  1. With no settings file it opens its window full screen at 640x480 and keeps running; without a
#     sound card it says in one line that it plays silently.
#  2. With a resolution the display does not list, or one without "x", it shows the display error
#     on the screen, centred and above the game's window, and exits with code 1.
set -euo pipefail
game=$(realpath "$1"); shots=$2
mkdir -p "$shots"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/game_screen.sh"

# 1. Defaults. The game runs, as from its game folder, next to its data.
ln -s "$(dirname "$game")/base" "$work/base"
cd "$work"
# With no sound card: ALSA at a device that does not exist, as on a machine without one.
SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 "$game" 2>"$work/stderr1" &
pid=$!
for _ in $(seq 50); do xdotool search --name '^KestrixGame$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
if ! kill -0 $pid 2>/dev/null; then code=0; wait $pid || code=$?; fail "the game ended by itself (exit code $code): $(cat "$work/stderr1")"; fi
win=$(xdotool search --name '^KestrixGame$' | head -n 1)
geometry=$(xwininfo -id "$win")
grep -q 'Width: 640' <<<"$geometry" || fail "window width: $geometry"
grep -q 'Height: 480' <<<"$geometry" || fail "window height: $geometry"
grep -q 'Absolute upper-left X:  0' <<<"$geometry" || fail "window x: $geometry"
grep -q 'Map State: IsViewable' <<<"$geometry" || fail "window not shown: $geometry"
import -window root "$shots/game-defaults.png"
lit=$(convert "$shots/game-defaults.png" -threshold 30% -format '%[fx:mean]' info:)
awk -v m="$lit" 'BEGIN { exit !(m > 0.0005) }' || fail "the screen is black (lit fraction $lit)"
sleep 2
kill -0 $pid 2>/dev/null || fail "the game ended after a few seconds"
kill $pid; wait $pid 2>/dev/null || true
# The texture set loaded without a single message box.
if xwininfo -root -tree | grep -q -E '"(BMP Unit|TGA Texture|TGA File Error)"'; then fail "a loader reported an error"; fi
echo "ok: runs full screen at 640x480 (screenshot $shots/game-defaults.png)"
# It said once, in its own words, that it plays silently, and nothing else.
[ "$(grep -c . "$work/stderr1")" -eq 1 ] && grep -q '^Kestrix plays silently' "$work/stderr1" \
  || fail "without a sound card the game wrote: $(cat "$work/stderr1")"
echo "ok: without a sound card it says so in one line"

# 2. Display modes the screen cannot take: the box speaks the player's language, the game's own
# Russian for a Russian player and English for an English one.
for resolution in 1024x768 640-480; do
  printf '[Settings]\r\nResolution=%s\r\n' "$resolution" >"$work/kestrix.ini"
  lang=ru_RU.UTF-8; [ "$resolution" = 640-480 ] && lang=en_US.UTF-8
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$lang "$game" 2>"$work/stderr2" &
  pid=$!
  box=
  for _ in $(seq 100); do
    # xdotool's search does not see SDL's message box window; the window tree does.
    box=$(xwininfo -root -tree | awk '/"Display error"/ { print $1; exit }')
    [ -n "$box" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no display error box for $resolution"
  # The box may be listed before it is shown; a key pressed too early is lost, so keep answering
  # it until the game has gone.
  for _ in $(seq 50); do
    grep -q 'IsViewable' <<<"$(xwininfo -id "$box" 2>/dev/null)" && break
    sleep 0.1
  done
  import -window "$box" "$shots/display-error-$resolution.png" 2>/dev/null || true
  # The whole box is on the 640x480 screen, centred across it, and above the game's window (the
  # window tree lists the topmost window first).
  read -r bx by bw bh < <(xwininfo -id "$box" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  [ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le 640 ] && [ $((by + bh)) -le 480 ] \
    || fail "the display error box for $resolution lies off the screen: ${bw}x${bh}+${bx}+${by}"
  [ $(((2 * bx + bw - 640) ** 2)) -le 4 ] || fail "the display error box for $resolution is not centred: ${bw}x${bh}+${bx}+${by}"
  order=$(xwininfo -root -tree | awk '/"Display error"/ { print "box"; exit } /"KestrixGame"/ { print "game"; exit }')
  [ "$order" = box ] || fail "the display error box for $resolution is below the game window"
  answer_box "$box"
  code=0
  wait $pid || code=$?
  [ $code -eq 1 ] || fail "exit code $code for $resolution, expected 1"
  if [ $lang = ru_RU.UTF-8 ]; then
    first='Невозможно переключиться в полноэкранный режим! Выберите меньшее разрешение'
    second='или частоту развертки экрана'
  else
    first='Cannot switch to full screen! Choose a lower resolution'
    second='or refresh rate of the screen'
  fi
  grep -q "$first" "$work/stderr2" || fail "message text for $resolution: $(cat "$work/stderr2")"
  grep -q "$second" "$work/stderr2" || fail "second line for $resolution"
  echo "ok: $resolution refused with the display error and exit code 1"
done
