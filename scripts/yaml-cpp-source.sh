#!/usr/bin/env bash
# Unpacks Debian's source package of yaml-cpp into the folder given (once), for the web
# edition: emscripten cannot link the system's native library, so the page compiles the same
# release from its Debian source. The source index is fetched into a private folder; the
# system's apt configuration is not changed.
set -euo pipefail
dest=${1:?usage: yaml-cpp-source.sh FOLDER}
[ -f "$dest/CMakeLists.txt" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"
: >"$work/empty.list"
# Every source the system takes binaries from, for sources instead.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$work/parts/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/parts/system.list"
fi
apt_options=(-o "Dir::Etc::SourceList=$work/empty.list" -o "Dir::Etc::SourceParts=$work/parts"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root -qq)
apt-get "${apt_options[@]}" update
(cd "$work" && apt-get "${apt_options[@]}" source yaml-cpp >/dev/null 2>&1)
unpacked=$(find "$work" -maxdepth 1 -type d -name 'yaml-cpp-*' | head -n 1)
[ -n "$unpacked" ] || { echo "yaml-cpp's source package could not be unpacked" >&2; exit 1; }
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$unpacked" "$dest"
