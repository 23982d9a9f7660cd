# start_setup.sh, sourced by the X11 scripts of the settings program: start_setup [program] runs
# the program (./kestrix_setup when none is named) in the background, standard error to
# $work/stderr, and waits for its window, leaving the process in $pid and the window in $win. The
# script defines fail.
start_setup() {
  "${1:-./kestrix_setup}" 2>"$work/stderr" &
  pid=$!
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name '^Configurer by Quillbyte&Tessaloom$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    kill -0 $pid 2>/dev/null || fail "the program ended by itself: $(cat "$work/stderr")"
    sleep 0.1
  done
  [ -n "$win" ] || fail "no settings window"
}
