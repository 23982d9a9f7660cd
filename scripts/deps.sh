#!/usr/bin/env bash
# deps.sh: installs the Debian packages that building, running and testing need.
# Quick when everything is already there: it only calls apt-get for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl1 libegl-mesa0
  libfreetype-dev libfontconfig-dev fontconfig fonts-liberation
  libsdl2-mixer-dev libasound2-dev zlib1g-dev libjpeg62-turbo-dev libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg webp
  assimp-utils libassimp-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils xfonts-base imagemagick
  xserver-xorg-core xserver-xorg-video-dummy
  qt6-base-dev libqt6opengl6-dev
  desktop-file-utils shared-mime-info appstream groff-base lintian dpkg-dev file
  gettext qt6-translations-l10n
  libenet-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
