#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/,
# or $KALVET_SANITIZE_BUILD_DIR, the build scripts/fuzz.sh uses too) and runs the whole suite
# headless. Fails on a failed test and on any sanitizer report, also one from a program that a test started; the reports are printed at the end.
# Arguments go to ctest (for example -R tst_startup).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/sanitize-tree.sh"
build="$sanitize_build"
configure_sanitize_tree
start=$SECONDS
cmake --build "$build" -j"$(nproc)"
echo "built in $((SECONDS - start)) s"

# Never the user's or the machine's registry stores (see scripts/test.sh).
export XDG_CONFIG_HOME="$build/test-config/home" XDG_CONFIG_DIRS="$build/test-config/machine"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "==== $(basename "$report")"
    cat "$report"
  done
  echo "Sanitizer reports: $(ls "$reports" | wc -l) (in $reports)"
  status=1
fi
exit $status
