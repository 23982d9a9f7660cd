#!/usr/bin/env bash
# package.sh [--install-check] [build-dir]: the Debian package of a built tree (cpack -G DEB, its
# Depends computed by dpkg-shlibdeps), checked by lintian, which must report no errors. With
# --install-check (a throwaway machine only: it installs into /usr) the package is installed with
# dpkg and the installed game is played under Xvfb from an empty home.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
install_check=0
if [ "${1:-}" = --install-check ]; then install_check=1; shift; fi
build=$(realpath "${1:-$root/build}")

rm -f "$build"/kestrix_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log") || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/kestrix_*.deb)
echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /'
echo "== lintian"
# lintian warns that it runs as root, which CI does; its findings are what count.
lintian --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian reports errors" >&2; exit 1; }

if [ $install_check -eq 1 ]; then
  echo "== dpkg -i"
  export DEBIAN_FRONTEND=noninteractive
  dpkg -i "$deb" >/dev/null
  "$root/tests/x11/with_x_server.sh" xvfb 640x480 "$root/tests/x11/installed_game.sh" /usr/games \
    "$build/screenshots"
fi
