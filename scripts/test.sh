#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build,
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer (without the windows, see CMakePresets.json), and each fuzz
# target for a short run (FUZZ_SECONDS, 20 by default). The trees, and the
# sanitizers' run-time options for their tests, are the presets in
# CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== release build and tests"
bash scripts/make-tree.sh release
ctest --preset release

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
bash scripts/make-tree.sh asan
ctest --preset asan

echo "== ThreadSanitizer build and tests"
bash scripts/make-tree.sh tsan
ctest --preset tsan

echo "== fuzz targets"
bash scripts/make-tree.sh fuzz
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"

echo "== all tests passed"
