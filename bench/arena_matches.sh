#!/usr/bin/env bash
# arena_matches.sh [build-dir] [matches]: the sample bot's measurements in the arena, run by hand.
#   1. kite against a seat nobody flies: frags and crashes in full ten-minute matches (no frag limit);
#   2. kite against itself: how each match ends, and whether a seat ever stands still;
#   3. how long `matches` ten-minute matches take next to one real ten-minute match (600 s).
set -euo pipefail
play="${1:-build}/play"
matches="${2:-100}"
arena="$play/kestrix-arena"
[ -x "$arena" ] || { echo "no $arena: build first" >&2; exit 1; }

echo "== kite against an idle seat, $matches ten-minute matches"
start=$(date +%s.%N)
"$arena" --idle 1 --bot "$play/kite.so" --minutes 10 --frag-limit 99999 --matches "$matches" --seed 1 > /tmp/kx_arena_idle.txt
end=$(date +%s.%N)
sed -n '/^Summary/,$p' /tmp/kx_arena_idle.txt
awk '/^Summary/ { done = 1 } !done && $4 == "kite.so" { n++; f = $5; if (min == "" || f < min) min = f; if (f < 20) low++ }
     END { printf "  kite frags per match: lowest %d, matches below 20: %d of %d\n", min, low, n }' /tmp/kx_arena_idle.txt
awk -v s="$start" -v e="$end" -v m="$matches" \
  'BEGIN { w = e - s; printf "  %d ten-minute matches in %.1f s of wall time: %.2f times faster than one real match (600 s)\n", m, w, 600 / w }'

echo "== kite against itself, $matches ten-minute matches"
"$arena" --bot "$play/kite.so" --bot "$play/kite.so" --minutes 10 --matches "$matches" --seed 1 > /tmp/kx_arena_self.txt
sed -n '/^Summary/,$p' /tmp/kx_arena_self.txt
