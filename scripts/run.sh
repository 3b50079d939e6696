#!/usr/bin/env bash
# Sets up, builds and starts Kalvet from its program folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
exec "${KALVET_BUILD_DIR:-$root/build}/bin/Kalvet" "$@"
