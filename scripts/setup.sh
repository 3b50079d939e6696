#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds (Release, all cores).
# Quick when nothing changed: no package query hits the network and the build is incremental.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVET_BUILD_DIR:-$root/build}"

packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
          libqt6svg6 libsqlite3-dev sqlite3 libcanberra-dev zlib1g-dev breeze-icon-theme
          fonts-wine fonts-liberation2 fonts-dejavu-core libgl-dev curl openssl ca-certificates
          libcurl4-openssl-dev libssl-dev xdg-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
# The tooltip library registers itself, as an installer would.
if [ -x "$build/bin/hoverly-register" ]; then
  "$build/bin/hoverly-register" "$build/bin/libHoverly.so" >/dev/null
fi
