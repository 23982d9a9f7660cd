#!/usr/bin/env bash
# play.sh: installs what is missing, builds the game and runs it from its game folder.
# Without a display it runs the game under a virtual one (Xvfb) for a while and leaves a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/build/play"

if [ -n "${DISPLAY:-}" ]; then
  exec ./kestrix
fi

# Xvfb offers exactly one display mode, its own screen size, so it starts at the game's resolution.
ini=$(ls | grep -i '^kestrix\.ini$' | head -n 1 || true)
resolution=
if [ -n "$ini" ]; then
  resolution=$(sed -n 's/^[[:space:]]*[Rr][Ee][Ss][Oo][Ll][Uu][Tt][Ii][Oo][Nn][[:space:]]*=[[:space:]]*\([0-9]*x[0-9]*\).*/\1/p' "$ini" | head -n 1)
fi
resolution=${resolution:-640x480}
seconds=${KX_XVFB_SECONDS:-15}
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -noreset -displayfd 4 -screen 0 "${resolution}x24" -nolisten tcp 4>"$fifo" 2>/dev/null &
xvfb=$!
read -r display <"$fifo"; rm -f "$fifo"
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$display"
echo "No display found: running the game under a virtual display (Xvfb $DISPLAY, ${resolution}) for ${seconds} s."
./kestrix &
game=$!
sleep 5
shot="$root/build/screenshot.png"
if import -display "$DISPLAY" -window root "$shot" 2>/dev/null; then
  echo "Screenshot of the running game: $shot"
fi
sleep $((seconds > 5 ? seconds - 5 : 0))
if kill -0 $game 2>/dev/null; then
  kill $game; wait $game 2>/dev/null || true
  echo "The game ran until stopped."
else
  wait $game; code=$?
  echo "The game ended with exit code $code."
  exit $code
fi
