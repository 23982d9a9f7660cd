#!/usr/bin/env bash
# arena_memory.sh [build-dir]: the arena's peak resident memory over 10, 100 and 1,000 short
# matches (kite against an idle seat, three seconds of game time each), run by hand. Every match
# builds and tears down a whole world, so a leak of any size per match shows as growth here.
set -euo pipefail
play="${1:-build}/play"
arena="$play/kestrix-arena"
[ -x "$arena" ] || { echo "no $arena: build first" >&2; exit 1; }
for matches in 10 100 1000; do
  /usr/bin/time -f "%M %e" -o /tmp/kx_arena_memory.txt \
    "$arena" --idle 1 --bot "$play/kite.so" --time-limit 300 --matches "$matches" >/dev/null
  read -r kb seconds </tmp/kx_arena_memory.txt
  printf '%5d matches: peak %6.1f MB, %6.1f s\n' "$matches" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$seconds"
done
