#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds (Release, all cores;
# the benchmarks too unless KALVET_BENCH=OFF).
# Quick when nothing changed: no package query hits the network and the build is incremental.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVET_BUILD_DIR:-$root/build}"

source "$root/scripts/packages.sh"
install_missing "${kalvet_packages[@]}" "${kalvet_desktop_packages[@]}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVET_BENCH="${KALVET_BENCH:-ON}" >/dev/null
start=$SECONDS
cmake --build "$build" -j"$(nproc)"
echo "built in $((SECONDS - start)) s"
# The tooltip library registers itself, as an installer would: run by root, for every account on
# the machine (the first folder of $XDG_CONFIG_DIRS, /etc/xdg when unset); otherwise for this user
# ($XDG_CONFIG_HOME, ~/.config when unset).
if [ -x "$build/bin/hoverly-register" ]; then
  scope=()
  [ "$(id -u)" -eq 0 ] && scope=(--machine)
  "$build/bin/hoverly-register" "${scope[@]}" "$build/bin/libHoverly.so" >/dev/null
fi
