#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says, so that a line against the
# layout fails wherever it was committed. Prints where each file differs; clang-format -i lays it out.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
install_missing clang-format
report="$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1)"
if [ -n "$report" ]; then
  grep -E 'warning:' <<<"$report" | head -n 100 || true
  files="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: warning' <<<"$report" | cut -d: -f1 | sort -u || true)"
  echo "Not laid out as .clang-format says; run clang-format -i on:"
  echo "${files:-$report}"
  exit 1
fi
echo "Every C++ file follows .clang-format."
