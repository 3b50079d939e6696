#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (in the sanitizer suite's build, build-asan/ or $KALVET_SANITIZE_BUILD_DIR) and runs them, as
# many at once as there are cores, each starting from its seeds in tests/fuzz/<target>/ (with the
# tokens of tests/fuzz/<target>.dict where there is one). The run takes about $KALVET_FUZZ_BUDGET seconds of wall-clock time (120)
# on any machine: the targets share the cores' time, so each gets more on a machine with more
# cores (at least 15 s). $KALVET_FUZZ_SECONDS instead gives every target that many seconds.
# Arguments name the targets to run (ini, categorytree, ...); none runs them all.
# New inputs the fuzzer finds stay in build-asan/fuzz-corpus/, inputs that crash go to
# build-asan/fuzz-crashes/; rerun one with `build-asan/fuzz/fuzz_<target> <file>`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
budget="${KALVET_FUZZ_BUDGET:-120}"
source "$root/scripts/sanitize-tree.sh"
build="$sanitize_build"
configure_sanitize_tree
start=$SECONDS
cmake --build "$build" --target kalvet_fuzz -j"$(nproc)"
echo "built in $((SECONDS - start)) s"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

cores=$(nproc)
slots=$(( cores < ${#targets[@]} ? cores : ${#targets[@]} ))
# The targets run in rounds of $slots; each round gets an equal share of the budget, so the run
# ends within it (plus start-up) on any number of cores.
rounds=$(( (${#targets[@]} + slots - 1) / slots ))
seconds="${KALVET_FUZZ_SECONDS:-$(( budget / rounds ))}"
[ -n "${KALVET_FUZZ_SECONDS:-}" ] || [ "$seconds" -ge 15 ] || seconds=15
echo "fuzzing ${#targets[@]} targets for $seconds s each, $slots at once ($rounds rounds)"

supp="$root/tests/sanitizers"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
logs="$build/fuzz-logs"
mkdir -p "$logs" "$build/fuzz-crashes"

declare -A pid_of
for name in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$name"
  [ -x "$exe" ] || { echo "no fuzz target '$name'" >&2; exit 2; }
  mkdir -p "$build/fuzz-corpus/$name"
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  dict=()
  [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
  "$exe" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 "${dict[@]}" \
         -artifact_prefix="$build/fuzz-crashes/$name-" \
         "$build/fuzz-corpus/$name" "$root/tests/fuzz/$name" >"$logs/$name.log" 2>&1 &
  pid_of[$name]=$!
done

status=0
for name in "${targets[@]}"; do
  if wait "${pid_of[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no finding"
  else
    status=1
    echo "fuzz $name: FAILED (log $logs/$name.log)"
    grep -E "ERROR|runtime error|broken promise|Test unit written" "$logs/$name.log" | head -5 | sed 's/^/    /'
  fi
done
exit $status
