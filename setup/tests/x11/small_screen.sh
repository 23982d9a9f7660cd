#!/usr/bin/env bash
# small_screen.sh <kestrix_setup>: the real settings program on a 640x480 screen (run inside
# with_x_server.sh xvfb 640x480), in English and in Russian: the settings window and the turning
# preview both lie wholly on the screen, side by side without covering each other, and the preview
# keeps its place while the model turns. A screenshot of each language is left for a person to
# read (setup-640x480-en.png, setup-640x480-ru.png).
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cp "$program" "$work/"
ln -s "$(dirname "$program")/base" "$work/base"
ln -s "$(dirname "$program")/locale" "$work/locale"
cd "$work"
source "$here/start_setup.sh"
pid=
# x y width height of a window, from the root window's tree (the preview has no name of its own).
geometry() { xwininfo -root -tree | awk -v pat="$1" '$0 ~ pat { split($(NF-1), g, /[x+]/); print g[3], g[4], g[1], g[2]; exit }'; }
on_screen() { [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le 640 ] && [ $(($2 + $4)) -le 480 ]; }
for language in en ru; do
  printf '[Settings]\r\nLanguage=%s\r\n' "$language" >kestrix.ini
  start_setup
  sleep 1
  read -r wx wy ww wh < <(geometry '"Configurer by')
  read -r px py pw ph < <(geometry '"kestrix_setup": \(.*\)  200x200')
  [ -n "${px:-}" ] || fail "$language: no preview window: $(xwininfo -root -tree)"
  on_screen "$wx" "$wy" "$ww" "$wh" || fail "$language: the settings window leaves the screen: ${ww}x${wh}+${wx}+${wy}"
  on_screen "$px" "$py" "$pw" "$ph" || fail "$language: the preview leaves the screen: ${pw}x${ph}+${px}+${py}"
  if [ "$px" -lt $((wx + ww)) ] && [ "$wx" -lt $((px + pw)) ] && [ "$py" -lt $((wy + wh)) ] && [ "$wy" -lt $((py + ph)) ]; then
    fail "$language: the preview covers the settings window: ${pw}x${ph}+${px}+${py} over ${ww}x${wh}+${wx}+${wy}"
  fi
  sleep 1
  read -r qx qy _ _ < <(geometry '"kestrix_setup": \(.*\)  200x200')
  [ "$qx $qy" = "$px $py" ] || fail "$language: the preview moved from $px,$py to $qx,$qy"
  import -window root "${KX_SCREENSHOT_DIR:-$work}/setup-640x480-$language.png"
  kill $pid
  wait $pid 2>/dev/null || true
  # The next language's window is looked for by the same name.
  for _ in $(seq 50); do xdotool search --name '^Configurer by' >/dev/null 2>&1 || break; sleep 0.1; done
  echo "ok: $language: at 640x480 the window (${ww}x${wh}+${wx}+${wy}) and the preview (+${px}+${py}) both fit"
done
