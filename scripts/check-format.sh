#!/usr/bin/env bash
# Checks that the C++ lines changed since this branch left main (committed or not) are laid out
# as .clang-format says; lines nobody touched keep their layout. Prints the changes it wants.
# The base is $KALVET_FORMAT_BASE, else the merge base with main (or origin/main).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
install_missing clang-format
base="${KALVET_FORMAT_BASE:-$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main 2>/dev/null || true)}"
# Without main (a lone checkout), the last commit's lines and those not committed are checked.
[ -n "$base" ] || base="$(git rev-parse --verify -q HEAD~1 || git rev-parse HEAD)"
diff="$(git clang-format --diff --extensions cpp,h "$base" -- || true)"
if grep -q '^diff --git' <<<"$diff"; then
  echo "$diff"
  echo "Lines changed since $base are not laid out as .clang-format says: run git clang-format $base"
  exit 1
fi
echo "Changed lines follow .clang-format."
