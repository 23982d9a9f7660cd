#!/usr/bin/env bash
# with_x_server.sh xvfb|dummy <WxH> <command...>: runs a command against its own X server and stops
# the server afterwards. "xvfb" is a virtual frame buffer at WxH with that one display mode;
# "dummy" is Xorg's dummy driver with a list of real modes (needs root, as CI has).
# Both run with -noreset: by default an X server resets when its last client leaves, and a client
# connecting during that reset is turned away, which made short-lived helpers (xdotool, xwininfo)
# and the program under test race each other.
set -euo pipefail
kind=$1 size=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
fifo="$work/display"; mkfifo "$fifo"
case "$kind" in
  xvfb) Xvfb -noreset -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$fifo" >"$work/server.log" 2>&1 & ;;
  dummy) Xorg -noreset -nolisten tcp -config "$here/xorg-dummy.conf" -logfile "$work/server.log" \
           -displayfd 5 5>"$fifo" >/dev/null 2>&1 & ;;
  *) echo "unknown server kind $kind" >&2; exit 2 ;;
esac
server=$!
display=
# Xorg may run behind a wrapper process, so the server is only gone once its lock file is: until
# then the next test's server could be handed the same display number while this one still answers.
stop_server() {
  local pid=$server
  [ -n "$display" ] && [ -f "/tmp/.X$display-lock" ] && pid=$(tr -d ' ' <"/tmp/.X$display-lock")
  kill "$server" "$pid" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  for _ in $(seq 100); do
    [ -n "$display" ] && [ -e "/tmp/.X$display-lock" ] || break
    sleep 0.1
  done
  rm -rf "$work"
}
trap stop_server EXIT
if ! read -r -t 30 display <"$fifo"; then
  echo "the $kind X server did not start:" >&2; cat "$work/server.log" >&2; exit 1
fi
export DISPLAY=":$display"
unset SDL_VIDEODRIVER
xset r off 2>/dev/null || true
"$@"
