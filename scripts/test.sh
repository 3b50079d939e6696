#!/usr/bin/env bash
# Sets up, builds and runs every test (the desktop suite too, where its tools are installed); ends
# on ctest's summary. Arguments go to ctest: `scripts/test.sh -L desktop` runs the desktop suite
# alone, `scripts/test.sh -LE desktop` the headless tests alone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVET_BUILD_DIR:-$root/build}"
# The set-up's registration and everything the tests start land in stores of the build folder,
# never in this user's or the machine's (a clone that goes away would leave them pointing at
# nothing). Each test has stores of its own besides (tests/CMakeLists.txt).
export XDG_CONFIG_HOME="$build/test-config/home" XDG_CONFIG_DIRS="$build/test-config/machine"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"
"$root/scripts/setup.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
