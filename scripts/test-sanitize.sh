#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/,
# or $KALVET_SANITIZE_BUILD_DIR) and runs the whole suite headless. Fails on a failed test and on any
# sanitizer report, also one from a program that a test started; the reports are printed at the end.
# Arguments go to ctest (for example -R tst_startup).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVET_SANITIZE_BUILD_DIR:-$root/build-asan}"
source "$root/scripts/packages.sh"
install_missing "${kalvet_packages[@]}" clang libclang-rt-dev

# clang: its runtimes write undefined-behaviour reports into the report folder too (GCC's print
# them only). Optimised a little so the suite runs at a useful speed, with line tables for the
# reports; without NDEBUG, so assertions in our code and Qt's inline code stay on.
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKALVET_SANITIZE=ON \
      -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" \
      >/dev/null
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
