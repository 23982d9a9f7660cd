#!/usr/bin/env bash
# setup_program.sh <kestrix_setup>: the real settings program under Xvfb, driven with xdotool.
# Run inside with_x_server.sh xvfb 1024x768.
# The program speaks Russian, as its settings file says, so its warnings read as they always have.
#  1. It edits the settings file beside its executable, found whatever its case: a key pressed in
#     each of the nine key fields binds the code the game's keyboard snapshot gives that key (right
#     Ctrl and right Shift their generic codes, keypad keys theirs, Escape nothing), a name typed
#     into the first name field, OK writes them and the program ends with exit code 0; no second
#     file appears.
#     A key another action already has is bound after a warning naming both uses; the Menu key
#     binds too.
#  2. Cancel ends it with exit code 0 and the file keeps every byte.
#  3. Without an OpenGL context for the preview it says so in an "Error" box before its window
#     appears, and ends with exit code 0 once the box is answered.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A folder of its own, so the program's file beside it is the test's.
cp "$program" "$work/"
ln -s "$(dirname "$program")/base" "$work/base"
ln -s "$(dirname "$program")/locale" "$work/locale"
cd "$work"
printf '[Settings]\r\nPlayer1=Nobody\r\nCollisions=1\r\nLanguage=ru\r\n' >kestrix.ini

source "$here/start_setup.sh"
start() {
  start_setup
  sleep 0.5
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.2; }
# Answers the warning about a key already in use, when one opens within a second; false if none.
answer_warning() {
  local box=
  for _ in $(seq 10); do
    box=$(xdotool search --name '^Warning$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || return 1
  # A box is listed before it is shown, and a key pressed before then is lost.
  for _ in $(seq 20); do
    grep -q 'IsViewable' <<<"$(xwininfo -id "$box" 2>/dev/null)" && break
    sleep 0.1
  done
  sleep 0.3
  # Its OK button is clicked: a Return would close it on the press, and its release would then
  # reach the key field behind and bind Enter there.
  local w h
  read -r w h < <(xwininfo -id "$box" | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w, h }')
  xdotool mousemove --window "$box" $((w - 51)) $((h - 23)) click 1
  for _ in $(seq 20); do xdotool search --name '^Warning$' >/dev/null 2>&1 || return 0; sleep 0.1; done
  fail "the warning box did not close"
}
finish() {
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill $pid; fail "the program did not end"; }
  code=0; wait $pid || code=$?
  [ $code -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
}

# 1. OK. Fields by their place in the window: key field i at (235, 5 + 25 i), "Игрок 1:" at
# (390, 5), OK at (320, 225).
keys=(Control_R Shift_R KP_Divide semicolon Insert KP_Add F5 Tab Escape)
codes=(17 16 111 186 45 107 116 9 67)  # Escape keeps C
# Keys another player already has are bound after a warning: Ctrl, Shift, keypad / and Insert.
warned=(1 1 1 0 1 0 0 0 0)
start
for i in "${!keys[@]}"; do
  click 275 $((17 + 25 * i))
  xdotool key "${keys[$i]}"
  if answer_warning; then
    [ "${warned[$i]}" = 1 ] || fail "${keys[$i]}: a warning for a key nobody else has"
  else
    [ "${warned[$i]}" = 0 ] || fail "${keys[$i]}: no warning for a key another player has"
  fi
done
click 430 17
xdotool key ctrl+a
xdotool type --delay 50 Ace
click 357 237
finish
[ ! -e Kestrix.ini ] || fail "a second settings file was written"
letters=udfsgrjtm
for i in "${!codes[@]}"; do
  line="1${letters:$i:1}=${codes[$i]}"
  grep -qx "$line"$'\r' kestrix.ini || fail "${keys[$i]}: no $line in $(cat kestrix.ini)"
done
grep -qx $'Player1=Ace\r' kestrix.ini || fail "name not written: $(cat kestrix.ini)"
grep -qx $'Collisions=1\r' kestrix.ini || fail "a key the program does not know was lost"
grep -q '^Warning: Клавиша CTRL уже назначена: Игрок 2 — Гашетка\. Теперь она также Игрок 1 — Вверх' "$work/stderr" \
  || fail "the warning for Ctrl: $(cat "$work/stderr")"
echo "ok: OK writes the bound keys and the name; keys in use elsewhere were bound after a warning"

# 1b. The Menu key binds like any other (player 2 has it for mines) and opens no menu.
start
click 275 $((17 + 25 * 8))
xdotool key Menu
answer_warning || fail "Menu: no warning, though player 2 has it"
grep -q 'Клавиша APPS уже назначена: Игрок 2 — Мины' "$work/stderr" || fail "the warning for Menu: $(cat "$work/stderr")"
click 357 237
finish
grep -qx $'1m=93\r' kestrix.ini || fail "Menu: no 1m=93 in $(cat kestrix.ini)"
echo "ok: the Menu key binds"

# 2. Cancel, at (400, 225), after the same edits.
cp kestrix.ini before.ini
start
click 275 67
xdotool key space
click 437 237
finish
cmp -s before.ini kestrix.ini || fail "Cancel changed the file"
echo "ok: Cancel leaves the file untouched"

# 3. No GL for Qt on this display.
QT_XCB_GL_INTEGRATION=none ./kestrix_setup 2>"$work/stderr" &
pid=$!
box=
for _ in $(seq 100); do
  box=$(xdotool search --name '^Error$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
  kill -0 $pid 2>/dev/null || fail "ended without a message: $(cat "$work/stderr")"
  sleep 0.1
done
[ -n "$box" ] || fail "no error box"
grep -q '^Error: Unable to create an OpenGL rendering context$' "$work/stderr" || fail "message: $(cat "$work/stderr")"
if xdotool search --onlyvisible --name '^Configurer by' >/dev/null 2>&1; then fail "the settings window was shown"; fi
sleep 0.3
xdotool key Return
finish
cmp -s before.ini kestrix.ini || fail "the file changed"
echo "ok: a missing GL context is reported and ends the program"
