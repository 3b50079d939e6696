#!/usr/bin/env bash
# Sets up, builds and runs every test (the desktop suite too, where its tools are installed); ends
# on ctest's summary. Arguments go to ctest: `scripts/test.sh -L desktop` runs the desktop suite
# alone, `scripts/test.sh -LE desktop` the headless tests alone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cd "${KALVET_BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
