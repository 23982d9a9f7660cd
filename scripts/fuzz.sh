#!/usr/bin/env bash
# fuzz.sh [seconds]: builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from its committed seed corpus in fuzz/corpus/<name>/ (the seeds themselves are not
# changed; new inputs go to a scratch copy). A crash, hang or sanitizer report fails the run and
# leaves the input under build-fuzz/crashes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${KX_FUZZ_SECONDS:-30}}
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-fuzz" -DKX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
mkdir -p "$root/build-fuzz/crashes"
for fuzzer in "$root"/build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  scratch=$(mktemp -d)
  cp "$root/fuzz/corpus/$name"/* "$scratch"/ 2>/dev/null || true
  # Inputs are held to libFuzzer's 4096 bytes but for the JPEG decoder, which has to reach the size
  # of the shipped textures: the largest, base/textures/back3.jpg (512x512), is 31007 bytes, and
  # the target's first byte is the alpha key.
  case $name in
    jpeg) max_len=32768 ;;
    *) max_len=4096 ;;
  esac
  echo "== fuzz $name for ${seconds}s (inputs up to $max_len bytes)"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$root/build-fuzz/crashes/$name-" "$scratch" >"$root/build-fuzz/$name.log" 2>&1; then
    tail -n 40 "$root/build-fuzz/$name.log"
    rm -rf "$scratch"
    echo "fuzzing $name found a failure" >&2
    exit 1
  fi
  grep -E '^Done [0-9]+ runs' "$root/build-fuzz/$name.log" || true
  rm -rf "$scratch"
done
