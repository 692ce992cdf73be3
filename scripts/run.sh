#!/usr/bin/env bash
# Sets up, builds and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target kelvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available to show the viewer; run it under a virtual display with: xvfb-run -a -s '-screen 0 1280x1024x24' build/release/kelvane" >&2
  exit 1
fi
# Outside a desktop session (e.g. under xvfb-run) give Qt the private runtime folder it expects:
# a fresh one, removed when the viewer ends.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
build/release/kelvane "$@"
