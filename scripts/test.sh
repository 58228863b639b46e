#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build,
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer (without the windows, see make-tree.sh), and each fuzz
# target for a short run (FUZZ_SECONDS, 20 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== release build and tests"
bash scripts/make-tree.sh release
ctest --test-dir build --output-on-failure -j 2

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
bash scripts/make-tree.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j 2

echo "== ThreadSanitizer build and tests"
bash scripts/make-tree.sh tsan
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j 2

echo "== fuzz targets"
bash scripts/make-tree.sh fuzz
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"

echo "== all tests passed"
