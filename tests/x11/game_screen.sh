# game_screen.sh, sourced by the X11 scripts that play the game: looking at the 640x480 screen and
# clicking the menu as a person would. Pictures are kept as $work/<name>.png. The waits below
# expect the script's $pid (the game) and its fail function.

shot() { import -window root "$work/$1.png"; }
# Fraction of the pixels in a region (WxH+X+Y) with exactly this colour, give or take a little.
colour_in() {
  convert "$work/$1.png" -crop "$2" +repage -fuzz 4% -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:mean]' info:
}
has_colour() { awk -v m="$(colour_in "$@")" 'BEGIN { exit !(m > 0.002) }'; }
# The menu frame is 800 x 600 whatever the display mode; the screen here is 640 x 480.
click_menu() {
  local x=$(($1 * 640 / 800)) y=$(($2 * 480 / 600))
  xdotool mousemove "$x" "$y"; sleep 0.3
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.4
}
# Keys are held across several frames, as a person holds them.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.2; }
# A region (WxH+X+Y) the same, pixel for pixel, in two pictures.
same_region() { [ "$(compare -metric AE -crop "$3" "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" = "0" ]; }
# Takes pictures until a region shows a colour: wait_for <shot> <region> <colour> <what>, up to 60 s.
wait_for() {
  for _ in $(seq 300); do
    kill -0 $pid 2>/dev/null || fail "the game ended while waiting for $4: $(cat "$work/stderr")"
    shot "$1"
    has_colour "$1" "$2" "$3" && return 0
    sleep 0.2
  done
  fail "no $4"
}
# Answers a message box (its window id) with Return until the game, which ends behind it, is gone:
# the box may take a while to take the focus.
answer_box() {
  for _ in $(seq 20); do
    kill -0 $pid 2>/dev/null || break
    timeout 5 xdotool windowfocus "$1" 2>/dev/null || true
    xdotool key Return 2>/dev/null || true
    sleep 0.5
  done
}
# The game has ended by itself after <what>, with exit code 0.
ended() {
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "the game did not end after $1"
  code=0; wait $pid || code=$?; pid=
  [ $code -eq 0 ] || fail "exit code $code after $1: $(cat "$work/stderr")"
}
