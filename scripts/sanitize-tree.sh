# Sourced by scripts/test-sanitize.sh and scripts/fuzz.sh: the one instrumented build both use (in
# build-asan/, or $KALVET_SANITIZE_BUILD_DIR), so that CI compiles the program with the sanitizers
# once. Every program and test is built with AddressSanitizer and UndefinedBehaviorSanitizer and
# with libFuzzer's coverage feedback; the fuzz targets link libFuzzer's main.
# clang: its runtimes write undefined-behaviour reports into the report folder too (GCC's print
# them only). Optimised a little so the suite runs at a useful speed, with line tables for the
# reports; without NDEBUG, so assertions in our code and Qt's inline code stay on.
sanitize_build="${KALVET_SANITIZE_BUILD_DIR:-$root/build-asan}"
source "$root/scripts/packages.sh"
install_missing "${kalvet_packages[@]}" clang libclang-rt-dev

configure_sanitize_tree() {
  cmake -S "$root" -B "$sanitize_build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DKALVET_SANITIZE=ON -DKALVET_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" >/dev/null
}
