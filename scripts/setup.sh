#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the viewer need.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libxcb1-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-dev libosmesa6-dev libpng-dev
  libyaml-cpp-dev libavcodec-dev libavfilter-dev libavformat-dev libavutil-dev libswscale-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core x11-utils xdotool
  emscripten dpkg-dev xz-utils chromium python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
