#!/usr/bin/env bash
# bench_net_match.sh [BUILD] [MINUTES] [DELAY_MS JITTER_MS LOSS] [SEND_INTERVAL_MS]: whole network matches between
# kestrix-arena processes on this machine, each joiner through a relay that delays, jitters and
# drops (default 50 ms each way, give or take 10, 2 % lost).
#  1. Four machines, a kite each, MINUTES of game (default 10) as fast as they exchange frames:
#     whether they stay in step (the same result and byte-identical recordings, which replay), the
#     input delay the host chose from the round trips, and what each peer sends per second of game.
#  2. Two machines at the game's pace, a frame every 10 ms: how long 60 s of game takes.
#  3. Four machines at the game's pace, 60 s of game: the same.
set -euo pipefail
build=$(realpath "${1:-build}"); minutes=${2:-10}
delay=${3:-50} jitter=${4:-10} loss=${5:-0.02} interval=${6:-0}
arena="$build/play/kestrix-arena"; relay="$build/bench/bench_udp_relay"; kite="$build/play/kite.so"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
port=$((40000 + $$ % 5000))

# match <name> <joiners> <arena options...>: the host and its joiners through one relay; waits for all.
match() {
  local name=$1 joiners=$2; shift 2
  local host_port=$port relay_port=$((port + 1)); port=$((port + 2))
  "$relay" "$relay_port" "$host_port" "$delay" "$jitter" "$loss" 7 >"$work/$name-relay.txt" 2>&1 &
  local relay_pid=$!
  local started=$(date +%s.%N)
  "$arena" --host --port "$host_port" --peers "$joiners" --bot "$kite" --record "$work/$name-0" --send-interval "$interval" "$@" >"$work/$name-0.txt" 2>&1 &
  local peers=($!)
  for j in $(seq "$joiners"); do
    "$arena" --join "127.0.0.1:$relay_port" --bot "$kite" --record "$work/$name-$j" --wait 600 --send-interval "$interval" >"$work/$name-$j.txt" 2>&1 &
    peers+=($!)
  done
  local failed=0
  for p in "${peers[@]}"; do wait "$p" || failed=1; done
  kill -INT "$relay_pid"; wait "$relay_pid" || true
  local ended=$(date +%s.%N)
  echo "== $name: $((joiners + 1)) machines, $(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a }') s in all"
  grep -h "Lineup" "$work/$name-0.txt"
  for p in $(seq 0 "$joiners"); do
    echo "  peer $p: $(grep -h 'of game time in' "$work/$name-$p.txt" | tail -1); $(grep -h '^sent' "$work/$name-$p.txt")"
  done
  cat "$work/$name-relay.txt" | sed 's/^/  /'
  local first=$(ls "$work/$name-0"/*.kxr 2>/dev/null | head -1)
  local same=yes
  for p in $(seq "$joiners"); do
    cmp -s "$first" "$(ls "$work/$name-$p"/*.kxr 2>/dev/null | head -1)" || same=no
    diff <(grep '^Result' "$work/$name-0.txt") <(grep '^Result' "$work/$name-$p.txt") >/dev/null || same=no
  done
  echo "  in step (the same result and recording on every peer): $same"
  if [ -n "$first" ]; then
    "$arena" --replay "$first" --check | tail -1 | sed 's/^/  /'
  fi
  [ $failed -eq 0 ] || { echo "  a peer failed:"; tail -3 "$work/$name"-*.txt; }
}

echo "relay: $delay ms each way, +-$jitter ms, $loss lost; at most a message every $interval ms to a peer"
if [ -n "${KX_BENCH_ONLY:-}" ]; then
  match "$KX_BENCH_ONLY" 3 --minutes 1 --paced
  exit 0
fi
match "four-seats-${minutes}min" 3 --minutes "$minutes" --no-collisions
match "two-seats-paced" 1 --minutes 1 --paced
match "four-seats-paced" 3 --minutes 1 --paced
