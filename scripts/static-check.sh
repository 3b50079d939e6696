#!/usr/bin/env bash
# Static analysis of the program's sources with cppcheck (its error and warning checks, Qt's
# macros known): any finding fails. The whole tree takes about a quarter of a minute on 2 cores.
# Checks that are noise here are switched off in scripts/cppcheck-suppressions.txt, a single
# false finding beside its line (// cppcheck-suppress id ; reason), each with its reason.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/packages.sh
install_missing cppcheck
cppcheck -j"$(nproc)" --quiet --error-exitcode=1 --enable=warning --std=c++20 --library=qt --inline-suppr \
  -I . --suppress=missingIncludeSystem --suppressions-list=scripts/cppcheck-suppressions.txt \
  --template='{file}:{line}: {severity} {id}: {message}' \
  app core controls dialogs mainwindow platform updater tooltips
