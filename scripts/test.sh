#!/usr/bin/env bash
# test.sh: installs what is missing, builds, and runs the whole test suite twice: in the normal
# build and in the address + undefined-behaviour sanitizer build, with the Debian package built and
# checked by lintian between them; then fuzzes the file readers for a bounded time
# (KX_FUZZ_SECONDS each, 30 by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
jobs=$(nproc)

echo "== build (RelWithDebInfo)"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
echo "== the Debian package"
bash "$root/scripts/package.sh" "$root/build"

echo "== build (sanitizers)"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON
echo "== tests (sanitizers)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
echo "== fuzzing the file readers"
bash "$root/scripts/fuzz.sh"
echo "All tests passed."
