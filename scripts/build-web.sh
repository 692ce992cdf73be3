#!/usr/bin/env bash
# Builds the web edition with Debian's emscripten into build/web: index.html, kelvane.js and
# kelvane.wasm, a static page that fetches nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten finds its node modules only through NODE_PATH when another node comes
# first on the path.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The YAML reader of layouts and scripts, compiled from Debian's source of the same release.
./scripts/yaml-cpp-source.sh build/yaml-cpp-src
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVANE_YAML_CPP_SOURCE="$PWD/build/yaml-cpp-src" >/dev/null
cmake --build build/web -j 2
